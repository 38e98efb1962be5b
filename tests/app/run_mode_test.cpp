// The run mode and start-up's action, from the hide switch, the pending event
// and whether a running instance was found.

#include "app/run_mode.h"

#include <gtest/gtest.h>

namespace {

enum Pending { kNoEvent, kAccepted, kRefused };

PendingEvent EventOf(Pending pending) {
    PendingEvent event;
    if (pending != kNoEvent) {
        event.number = kEventButton1;
        event.modelType = 11;
        event.accepted = pending == kAccepted;
    }
    return event;
}

TEST(RunModeDecision, EachStartGetsItsModeAndAction) {
    using A = StartAction;
    const struct {
        bool hideSwitch;
        Pending pending;
        bool residentFound;
        RunMode mode;
        StartAction action;
    } cases[] = {
        {false, kNoEvent, false, kRunNormal, A::kRunWindow},
        {false, kNoEvent, true, kRunNormal, A::kShowResident},
        {true, kNoEvent, false, kRunHidden, A::kRunWindow},
        {true, kNoEvent, true, kRunHidden, A::kEnd},
        {false, kAccepted, false, kRunEvent, A::kLaunchHere},
        {false, kAccepted, true, kRunEvent, A::kHandOver},
        {false, kRefused, false, kRunEvent, A::kRefuseEvent},
        {false, kRefused, true, kRunEvent, A::kRefuseEvent},
        // An event outweighs the hide switch.
        {true, kAccepted, false, kRunEvent, A::kLaunchHere},
        {true, kAccepted, true, kRunEvent, A::kHandOver},
        {true, kRefused, false, kRunEvent, A::kRefuseEvent},
        {true, kRefused, true, kRunEvent, A::kRefuseEvent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "hide switch " << c.hideSwitch << ", pending "
                                          << c.pending << ", resident " << c.residentFound);
        StartDecision decision = DecideStart(c.hideSwitch, EventOf(c.pending), c.residentFound);
        EXPECT_EQ(c.mode, decision.mode);
        EXPECT_EQ(static_cast<int>(c.action), static_cast<int>(decision.action));
    }
}

TEST(RunModeDecision, AnEventOfNumberZeroIsNoEventWhateverElseItCarries) {
    PendingEvent event;
    event.modelType = 11;
    event.accepted = true;
    StartDecision decision = DecideStart(false, event, true);
    EXPECT_EQ(kRunNormal, decision.mode);
    EXPECT_EQ(static_cast<int>(StartAction::kShowResident), static_cast<int>(decision.action));
}

TEST(RunModeDecision, TheLogNamesEachMode) {
    EXPECT_STREQ("event", RunModeName(kRunEvent));
    EXPECT_STREQ("normal", RunModeName(kRunNormal));
    EXPECT_STREQ("hidden", RunModeName(kRunHidden));
}

}  // namespace
