#include "app/run_mode.h"

StartDecision DecideStart(bool hideSwitch, const PendingEvent& event, bool residentFound) {
    if (event.number != kEventNone) {
        if (!event.accepted) {
            return {kRunEvent, StartAction::kRefuseEvent};
        }
        return {kRunEvent, residentFound ? StartAction::kHandOver : StartAction::kLaunchHere};
    }
    if (hideSwitch) {
        return {kRunHidden, residentFound ? StartAction::kEnd : StartAction::kRunWindow};
    }
    return {kRunNormal, residentFound ? StartAction::kShowResident : StartAction::kRunWindow};
}

const char* RunModeName(RunMode mode) {
    return mode == kRunEvent ? "event" : mode == kRunHidden ? "hidden" : "normal";
}
