#pragma once
// The run mode and what start-up does with it, decided in one place from the
// command line, the pending event and the search for a running instance,
// before anything acts on it.

#include "app/pending_event.h"

enum RunMode : int { kRunEvent = 1, kRunNormal = 2, kRunHidden = 3 };

enum class StartAction {
    kRunWindow,     // become the resident instance: the push, the shortcut, the settings window
    kShowResident,  // the running instance shows its settings window; this process ends
    kHandOver,      // the event goes to the running instance (message 1428); this process ends
    kLaunchHere,    // the event's program is started from this process, which then ends
    kRefuseEvent,   // the button mode refuses the event: nothing is carried out
    kEnd,           // a hidden start beside a running instance ends at once
};

struct StartDecision {
    RunMode mode = kRunNormal;
    StartAction action = StartAction::kRunWindow;
};

// An event outweighs the hide switch; a running instance in this session
// takes over whatever this process would have shown or launched.
StartDecision DecideStart(bool hideSwitch, const PendingEvent& event, bool residentFound);

// The run mode's name in the support log.
const char* RunModeName(RunMode mode);
