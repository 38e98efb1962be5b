/*
 * Decides, one event at a time, what the keeper's owner must do next for the scanner. Each entry
 * point returns a KeeperOrder naming one step (reopen, identify, refresh settings, push) and what
 * follows it. The owner performs that step and reports back through Reopened, Identified,
 * SettingsRefreshed or Pushed with the same order. While an identification run is going on, new
 * work is queued in m_waiting instead, and Finish takes it in arrival order once an order has no
 * step, no pause and no running run. m_model is overwritten by the caller's current model on every
 * entry and by each identification's result.
 */
#include "jobs/scanner_keeper.h"

#include "frame/support_log.h"

namespace {

using Then = KeeperOrder::Then;

// A later change of the retry timer overrides an earlier one.
RetryTimer Merge(RetryTimer earlier, RetryTimer later) {
    // E.g. kStart then kKeep stays kStart; kStart then kStop becomes kStop.
    return later == RetryTimer::kKeep ? earlier : later;
}

KeeperOrder Nothing(RetryTimer retryTimer = RetryTimer::kKeep) {
    KeeperOrder order;
    order.retryTimer = retryTimer;
    return order;
}

KeeperOrder Step(KeeperStep step, Then then, RetryTimer retryTimer = RetryTimer::kKeep) {
    KeeperOrder order;
    order.retryTimer = retryTimer;
    order.step = step;
    order.then = then;
    return order;
}

}  // namespace

KeeperOrder ScannerKeeper::Started(bool scannerIdentified) {
    // An unidentified scanner at start leaves the retry timer to try it again later.
    return Nothing(scannerIdentified ? RetryTimer::kKeep : RetryTimer::kStart);
}

bool ScannerKeeper::Wait(const WaitingWork& work) {
    // Outside a run the work is done at once, so false tells the caller to take it now.
    if (!m_attempts.Running()) {
        return false;
    }
    if (work.work == Work::kRetry) {
        // Timer messages wait as one, however often the timer fell due.
        for (const WaitingWork& waiting : m_waiting) {
            if (waiting.work == Work::kRetry) {
                return true;
            }
        }
    }
    m_waiting.push_back(work);
    return true;
}

KeeperOrder ScannerKeeper::DeviceChanged(bool arrival, ModelType current) {
    m_model = current;
    if (Wait({Work::kDeviceChange, arrival, PowerEvent::kOther, kPushAll})) {
        return Nothing();
    }
    return TakeDeviceChange(arrival);
}

KeeperOrder ScannerKeeper::PowerChanged(PowerEvent event, ModelType current) {
    m_model = current;
    if (Wait({Work::kPower, false, event, kPushAll})) {
        return Nothing();
    }
    return TakePower(event);
}

KeeperOrder ScannerKeeper::RetryTimerDue(ModelType current) {
    m_model = current;
    if (Wait({Work::kRetry, false, PowerEvent::kOther, kPushAll})) {
        // The timer is stopped while the retry waits; the queued retry starts it again only if its
        // identification gets no answer.
        return Nothing(RetryTimer::kStop);
    }
    return RetryNow();
}

KeeperOrder ScannerKeeper::AttemptTimerDue(ModelType current) {
    m_model = current;
    // Ticks after the run has ended, for instance after Stop, order nothing.
    if (!m_attempts.Running()) {
        return Nothing();
    }
    return Step(KeeperStep::kIdentify, Then::kAttempt);
}

KeeperOrder ScannerKeeper::PushRequested(PushKind kind, ModelType current) {
    m_model = current;
    // Repair queues the push itself while a run goes on.
    return Repair(kind);
}

KeeperOrder ScannerKeeper::SettingsChanged(ModelType current) {
    m_model = current;
    if (Wait({Work::kPushChanged, false, PowerEvent::kOther, kPushAll})) {
        return Nothing();
    }
    return PushJobsIfDriven();
}

void ScannerKeeper::Stop() {
    m_attempts.Stop();
    // Queued work is dropped here and never taken.
    m_waiting.clear();
}

KeeperOrder ScannerKeeper::Take(const WaitingWork& work) {
    switch (work.work) {
        case Work::kDeviceChange:
            return TakeDeviceChange(work.arrival);
        case Work::kPower:
            return TakePower(work.power);
        case Work::kRetry:
            return RetryNow();
        case Work::kPush:
            return Repair(work.kind);
        case Work::kPushChanged:
            return PushJobsIfDriven();
    }
    return Nothing();
}

KeeperOrder ScannerKeeper::TakeDeviceChange(bool arrival) {
    LogLine("scanner %s", arrival ? "arrived" : "removed");
    KeeperOrder order =
        Step(KeeperStep::kReopen, arrival ? Then::kStartArrival : Then::kAfterRemoval);
    // The model before the reopen, for AfterIdentification to compare with.
    order.before = m_model;
    return order;
}

// A wake sends the automatic resume, and the resume from user input after it
// when someone is there; the panel is refreshed on the first of them, once.
KeeperOrder ScannerKeeper::TakePower(PowerEvent event) {
    if (event == PowerEvent::kSuspend) {
        // A suspend makes the next resume count again.
        m_resumeHandled = false;
        return Nothing();
    }
    if (event != PowerEvent::kResume || m_resumeHandled) {
        return Nothing();
    }
    m_resumeHandled = true;
    LogLine("resume");
    // When m_model fails PassesPanelModelTest, a resume starts no identification run.
    if (!PassesPanelModelTest(m_model)) {
        return Nothing();
    }
    m_attempts.StartForResume();
    return Step(KeeperStep::kIdentify, Then::kAttempt);
}

KeeperOrder ScannerKeeper::RetryNow() {
    return Step(KeeperStep::kIdentify, Then::kRetry, RetryTimer::kStop);
}

KeeperOrder ScannerKeeper::Repair(PushKind kind) {
    if (Wait({Work::kPush, false, PowerEvent::kOther, kind})) {
        return Nothing();
    }
    KeeperOrder order = Step(KeeperStep::kPush, Then::kRepair);
    order.kind = kind;
    order.before = m_model;
    return order;
}

KeeperOrder ScannerKeeper::PushJobsIfDriven() {
    if (!PassesPanelModelTest(m_model)) {
        // Going through Finish gives queued work its turn.
        return Finish(Nothing());
    }
    return Repair(kPushJobs);
}

KeeperOrder ScannerKeeper::Reopened(const KeeperOrder& order) {
    KeeperOrder next =
        Step(KeeperStep::kIdentify,
             order.then == Then::kStartArrival ? Then::kAttempt : Then::kAfterRemoval);
    next.before = order.before;
    if (order.then == Then::kStartArrival) {
        // Kept here because the orders of later attempts carry no model before; only the run's
        // last Identified needs it.
        m_modelBeforeArrival = order.before;
        m_attempts.StartForArrival();
    }
    return next;
}

KeeperOrder ScannerKeeper::Identified(const KeeperOrder& order, Identification found) {
    m_model = found.model;
    switch (order.then) {
        case Then::kAttempt:
            switch (m_attempts.Count(found.model)) {
                case AttemptResult::kTryAgain: {
                    KeeperOrder next;
                    // The order has only the pause: the owner waits it out and AttemptTimerDue
                    // continues the run. Finish is not called, so queued work keeps waiting.
                    next.attemptPauseMs = m_attempts.PauseMs();
                    return next;
                }
                case AttemptResult::kNoAnswer:
                    LogLine(m_attempts.ForArrival()
                                ? "arrival: no scanner answers, retry timer started"
                                : "resume: no scanner answers, retry timer started");
                    return Finish(Nothing(RetryTimer::kStart));
                case AttemptResult::kIdentified:
                    if (m_attempts.ForArrival()) {
                        return AfterIdentification(m_modelBeforeArrival);
                    }
                    // A resume run that identifies a model pushes everything, changed or not.
                    return Repair(kPushAll);
            }
            return Finish(Nothing());
        case Then::kAfterRemoval:
            return AfterIdentification(order.before);
        case Then::kRetry:
            // A retry without an answer starts the timer again for the next try.
            if (!found.answered) {
                return Finish(Nothing(RetryTimer::kStart));
            }
            LogLine("retry timer: model type %d identified", found.model);
            return Repair(kPushAll);
        default:
            return Finish(Nothing());
    }
}

KeeperOrder ScannerKeeper::AfterIdentification(ModelType before) {
    // E.g. model 11 before the arrival and 11 now: nothing is pushed.
    if (m_model == before) {
        LogLine("model type %d unchanged, nothing pushed", before);
        return Finish(Nothing());
    }
    LogLine("model type %d, was %d", m_model, before);
    // A model of 0 skips the settings refresh and goes straight to the push test.
    if (m_model != 0) {
        return Step(KeeperStep::kRefreshSettings, Then::kAfterChange);
    }
    return PushAfterChange(kPushAll);
}

KeeperOrder ScannerKeeper::SettingsRefreshed(const KeeperOrder&, const ModelSettings& settings) {
    if (!settings.read) {
        return Finish(Nothing());
    }
    // A failed save sends only kPushMessages, leaving out the job list.
    return PushAfterChange(settings.saved ? kPushAll : kPushMessages);
}

// The new scanner is tried again whatever kept its panel from being sent
// whole.
KeeperOrder ScannerKeeper::PushAfterChange(PushKind kind) {
    if (!PassesPanelModelTest(m_model)) {
        return Finish(Nothing());
    }
    KeeperOrder order = Step(KeeperStep::kPush, Then::kAfterChange);
    order.kind = kind;
    order.before = m_model;
    return order;
}

KeeperOrder ScannerKeeper::Pushed(const KeeperOrder& order, PushResult result, ModelType found) {
    m_model = found;
    if (order.then == Then::kAfterChange) {
        if (result != PushResult::kSent) {
            LogLine("push after arrival or removal did not reach a panel, retry timer started");
            return Finish(Nothing(RetryTimer::kStart));
        }
        return Finish(Nothing());
    }
    // RetryAfterPush decides from the push result and whether a model was known when the push was
    // ordered.
    if (RetryAfterPush(order.before != 0, result)) {
        LogLine("push left the panel short, retry timer started");
        return Finish(Nothing(RetryTimer::kStart));
    }
    return Finish(Nothing());
}

KeeperOrder ScannerKeeper::Finish(KeeperOrder order) {
    // A taken item may itself order nothing, such as a suspend, so the loop moves on. E.g. queue
    // [suspend, retry]: the suspend gives Nothing, the retry gives an identify step, and the loop
    // stops there.
    while (order.step == KeeperStep::kNone && order.attemptPauseMs == 0 && !m_attempts.Running() &&
           !m_waiting.empty()) {
        WaitingWork next = m_waiting.front();
        m_waiting.pop_front();
        KeeperOrder taken = Take(next);
        // A kStart from the finished order survives when the taken work keeps the timer as it is.
        taken.retryTimer = Merge(order.retryTimer, taken.retryTimer);
        order = taken;
    }
    return order;
}
