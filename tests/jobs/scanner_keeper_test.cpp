// The scanner keeper's decisions, without a window or a scanner: a stand-in
// window carries out each order as the settings window does, with the
// identification answers, push results and settings reads of the case, and
// writes down what it did.

#include "jobs/scanner_keeper.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// One value for each ScannerKeeper entry point that Window::Take calls.
enum class Event {
    kArrival,
    kRemoval,
    kSuspend,
    kResume,
    kRetryTimer,
    kAttemptTimer,
    kPushJobs,
    kSettingsChanged,
};

// Gives the word used in the done lines; any kind other than kPushAll and kPushJobs prints
// "messages".
const char* KindName(PushKind kind) {
    return kind == kPushAll ? "all" : kind == kPushJobs ? "jobs" : "messages";
}

// Plays the settings window around a ScannerKeeper. It hands each event to the keeper, carries out
// the returned orders, answers them from the case's queues and settings, and records one line per
// action in m_done.
class Window {
public:
    // The answers are the models found by successive identifications and the pushes are the
    // results of successive pushes; both are used front first.
    Window(ModelType model, std::deque<ModelType> answers, std::deque<PushResult> pushes,
           ModelSettings settings)
        : m_model(model), m_answers(answers), m_pushes(pushes), m_settings(settings) {}

    // The event's orders, carried out; true when a settings read failed.
    bool Take(Event event) {
        // Each call passes the current m_model, which identifications change, so later events see
        // the scanner found last.
        switch (event) {
            case Event::kArrival:
                return Carry(m_keeper.DeviceChanged(true, m_model));
            case Event::kRemoval:
                return Carry(m_keeper.DeviceChanged(false, m_model));
            case Event::kSuspend:
                return Carry(m_keeper.PowerChanged(PowerEvent::kSuspend, m_model));
            case Event::kResume:
                return Carry(m_keeper.PowerChanged(PowerEvent::kResume, m_model));
            case Event::kRetryTimer:
                return Carry(m_keeper.RetryTimerDue(m_model));
            case Event::kAttemptTimer:
                return Carry(m_keeper.AttemptTimerDue(m_model));
            case Event::kPushJobs:
                return Carry(m_keeper.PushRequested(kPushJobs, m_model));
            case Event::kSettingsChanged:
                return Carry(m_keeper.SettingsChanged(m_model));
        }
        return false;
    }

    const std::vector<std::string>& done() const { return m_done; }
    ModelType model() const { return m_model; }
    ScannerKeeper& keeper() { return m_keeper; }

    // An order may change the retry timer, ask for an attempt timer and name one step. The step's
    // result goes back to the keeper, which returns the next order, so one event can run reopen,
    // identify, settings and push in a row until kNone. Timer lines are written before the order's
    // step, and readFailed stays true once any read in the chain fails.
    bool Carry(KeeperOrder order) {
        bool readFailed = false;
        for (;;) {
            // kKeep writes nothing.
            if (order.retryTimer == RetryTimer::kStart) {
                m_done.push_back("retry timer on");
            } else if (order.retryTimer == RetryTimer::kStop) {
                m_done.push_back("retry timer off");
            }
            // Zero means no attempt timer; the cases expect 100 after an arrival and 200 after a
            // resume.
            if (order.attemptPauseMs != 0) {
                m_done.push_back("attempt timer " + std::to_string(order.attemptPauseMs));
            }
            switch (order.step) {
                case KeeperStep::kNone:
                    return readFailed;
                case KeeperStep::kReopen:
                    m_done.push_back("reopen");
                    order = m_keeper.Reopened(order);
                    break;
                case KeeperStep::kIdentify: {
                    // An empty queue answers 0, meaning no scanner. The answer becomes m_model for
                    // later events and pushes.
                    ModelType found = Next(m_answers, ModelType{0});
                    m_model = found;
                    m_done.push_back("identify " + std::to_string(found));
                    // The first field says whether a scanner answered, which is true for any model
                    // but 0.
                    order = m_keeper.Identified(order, {found != 0, found});
                    break;
                }
                case KeeperStep::kRefreshSettings:
                    m_done.push_back(m_settings.read ? "settings" : "settings not read");
                    readFailed = readFailed || !m_settings.read;
                    order = m_keeper.SettingsRefreshed(order, m_settings);
                    break;
                case KeeperStep::kPush: {
                    m_done.push_back(std::string("push ") + KindName(order.kind));
                    // The push identifies too: the scanner the last answer named.
                    PushResult result = Next(m_pushes, PushResult::kSent);
                    order = m_keeper.Pushed(order, result, m_model);
                    break;
                }
            }
        }
    }

private:
    template <typename T>
    static T Next(std::deque<T>& queue, T otherwise) {
        if (queue.empty()) {
            return otherwise;
        }
        T next = queue.front();
        queue.pop_front();
        return next;
    }

    ScannerKeeper m_keeper;
    std::vector<std::string> m_done;
    ModelType m_model;
    std::deque<ModelType> m_answers;
    std::deque<PushResult> m_pushes;
    ModelSettings m_settings;
};

// Builds the repeated identify and attempt-timer pairs of the runs that never answer.
std::vector<std::string> Repeat(int times, const std::vector<std::string>& lines) {
    std::vector<std::string> all;
    for (int i = 0; i < times; ++i) {
        all.insert(all.end(), lines.begin(), lines.end());
    }
    return all;
}

template <typename T>
std::vector<T> Join(std::vector<std::vector<T>> parts) {
    std::vector<T> all;
    for (const std::vector<T>& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// before is the model the window starts with and after is the model it must hold at the end. done
// lists every line Carry writes, in order.
struct Case {
    const char* name;
    ModelType before;
    std::vector<Event> events;
    std::deque<ModelType> answers;
    std::deque<PushResult> pushes;
    ModelSettings settings;
    std::vector<std::string> done;
    ModelType after;
};

// Read and saved. The cases contrast it with {true, false, false}, whose settings cannot be saved,
// and {false, false, false}, whose settings cannot be read.
constexpr ModelSettings kSaved = {true, true, false};

// Arrival attempts reopen once, then identify every 100 ms. The identification at the arrival plus
// 29 attempt timers make 30, and when the 30th fails the retry timer starts instead of another
// attempt timer. Resume attempts skip the reopen, use 200 ms and stop after 10. After an arrival,
// a scanner not known before has its settings read and everything pushed, while one already known
// gets nothing.
TEST(ScannerKeeperTest, DecidesWhatFollowsEachEvent) {
    using E = Event;
    const Case cases[] = {
        {"arrival answering on attempt 3",
         0,
         {E::kArrival, E::kAttemptTimer, E::kAttemptTimer},
         {0, 0, 11},
         {},
         kSaved,
         {"reopen", "identify 0", "attempt timer 100", "identify 0", "attempt timer 100",
          "identify 11", "settings", "push all"},
         11},
        {"arrival never answering: 30 attempts, then the retry timer",
         0,
         Join<E>({{E::kArrival}, std::vector<E>(29, E::kAttemptTimer)}),
         {},
         {},
         kSaved,
         Join<std::string>({{"reopen"},
                            Repeat(29, {"identify 0", "attempt timer 100"}),
                            {"identify 0", "retry timer on"}}),
         0},
        {"arrival of the scanner already known pushes nothing",
         11,
         {E::kArrival},
         {11},
         {},
         kSaved,
         {"reopen", "identify 11"},
         11},
        {"arrival whose settings cannot be read pushes nothing",
         0,
         {E::kArrival},
         {13},
         {},
         {false, false, false},
         {"reopen", "identify 13", "settings not read"},
         13},
        {"arrival whose settings cannot be saved pushes the messages alone and retries",
         0,
         {E::kArrival},
         {13},
         {PushResult::kNotSent},
         {true, false, false},
         {"reopen", "identify 13", "settings", "push messages", "retry timer on"},
         13},
        {"arrival of a scanner without a panel pushes nothing",
         0,
         {E::kArrival},
         {99},
         {},
         kSaved,
         {"reopen", "identify 99", "settings"},
         99},
        {"removal of the last scanner pushes nothing",
         11,
         {E::kRemoval},
         {0},
         {},
         kSaved,
         {"reopen", "identify 0"},
         0},
        {"resume: attempts until the scanner answers, then everything, once per wake",
         11,
         {E::kResume, E::kAttemptTimer, E::kResume, E::kSuspend, E::kResume},
         {0, 11, 11},
         {},
         kSaved,
         {"identify 0", "attempt timer 200", "identify 11", "push all", "identify 11", "push all"},
         11},
        {"resume without a driven panel tries nothing", 0, {E::kResume}, {}, {}, kSaved, {}, 0},
        {"resume never answering: 10 attempts, then the retry timer",
         11,
         Join<E>({{E::kResume}, std::vector<E>(9, E::kAttemptTimer)}),
         {},
         {},
         kSaved,
         Join<std::string>(
             {Repeat(9, {"identify 0", "attempt timer 200"}), {"identify 0", "retry timer on"}}),
         0},
        {"a short push on a known scanner starts the retry timer, whose push repairs it",
         11,
         {E::kPushJobs, E::kRetryTimer},
         {11},
         {PushResult::kNotSent},
         kSaved,
         {"push jobs", "retry timer on", "retry timer off", "identify 11", "push all"},
         11},
        {"a held scanner is retried even when it was not known",
         0,
         {E::kPushJobs},
         {},
         {PushResult::kScannerHeld},
         kSaved,
         {"push jobs", "retry timer on"},
         0},
        {"a short push on a scanner not known before is the arrival's business",
         0,
         {E::kPushJobs},
         {},
         {PushResult::kNotSent},
         kSaved,
         {"push jobs"},
         0},
        {"the retry timer keeps running while no scanner answers",
         0,
         {E::kRetryTimer, E::kRetryTimer},
         {0, 0},
         {},
         kSaved,
         {"retry timer off", "identify 0", "retry timer on", "retry timer off", "identify 0",
          "retry timer on"},
         0},
        {"work during the attempts runs afterwards in order, the retry timer once",
         0,
         {E::kArrival, E::kPushJobs, E::kRetryTimer, E::kRetryTimer, E::kSettingsChanged,
          E::kAttemptTimer},
         {0, 11, 11},
         {},
         kSaved,
         {"reopen", "identify 0", "attempt timer 100", "retry timer off", "retry timer off",
          "identify 11", "settings", "push all", "push jobs", "retry timer off", "identify 11",
          "push all", "push jobs"},
         11},
        {"an arrival waiting for resume attempts starts its own attempts afterwards",
         11,
         {E::kResume, E::kArrival, E::kPushJobs, E::kAttemptTimer, E::kAttemptTimer},
         {0, 11, 0, 13},
         {},
         kSaved,
         {"identify 0", "attempt timer 200", "identify 11", "push all", "reopen", "identify 0",
          "attempt timer 100", "identify 13", "settings", "push all", "push jobs"},
         13},
        {"work waiting for attempts that never answer follows the retry timer",
         0,
         Join<E>({{E::kArrival, E::kPushJobs}, std::vector<E>(29, E::kAttemptTimer)}),
         {},
         {PushResult::kNotSent},
         kSaved,
         Join<std::string>({{"reopen"},
                            Repeat(29, {"identify 0", "attempt timer 100"}),
                            {"identify 0", "retry timer on", "push jobs"}}),
         0},
    };
    // Each case starts a fresh window, so no keeper state carries from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window window(c.before, c.answers, c.pushes, c.settings);
        for (Event event : c.events) {
            window.Take(event);
        }
        EXPECT_EQ(c.done, window.done());
        EXPECT_EQ(c.after, window.model());
        // Every case must end with no attempt run still open, so no timer is left waiting for an
        // answer.
        EXPECT_FALSE(window.keeper().Attempting()) << "the run is over";
    }
}

// Only the settings read differs between the two windows. Take's true is what tells the caller to
// show the message.
TEST(ScannerKeeperTest, AFailedSettingsReadAfterAnArrivalTakesTheMessage) {
    Window failing(0, {11}, {}, {false, false, false});
    EXPECT_TRUE(failing.Take(Event::kArrival));
    Window reading(0, {11}, {}, kSaved);
    EXPECT_FALSE(reading.Take(Event::kArrival));
}

// Started's argument says whether a scanner is present at the start. Only without one does the
// retry timer start, and no step follows either way.
TEST(ScannerKeeperTest, TheRetryTimerRunsFromTheStartOnlyWithoutAScanner) {
    ScannerKeeper keeper;
    EXPECT_EQ(RetryTimer::kStart, keeper.Started(false).retryTimer);
    EXPECT_EQ(RetryTimer::kKeep, keeper.Started(true).retryTimer);
    EXPECT_EQ(KeeperStep::kNone, keeper.Started(false).step);
}

// The arrival's first identification fails, so attempts are open and the push waits behind them.
// After Stop, the attempt timer event writes no line, and the queued answer 11 is never taken.
TEST(ScannerKeeperTest, TheSessionsEndDropsTheAttemptsAndTheWaitingWork) {
    Window window(0, {0, 11}, {}, kSaved);
    window.Take(Event::kArrival);
    window.Take(Event::kPushJobs);
    ASSERT_TRUE(window.keeper().Attempting());
    window.keeper().Stop();
    EXPECT_FALSE(window.keeper().Attempting());
    window.Take(Event::kAttemptTimer);
    EXPECT_EQ((std::vector<std::string>{"reopen", "identify 0", "attempt timer 100"}),
              window.done())
        << "neither the attempt nor the waiting push runs";
}

}  // namespace
