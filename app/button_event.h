#pragma once
// Button events at start-up and their hand-over: which event launched this
// process, whether it suits the button mode, handing it to the resident
// instance (message 1428) or launching the application here, and carrying
// out a handed-over event in the resident instance.

#include <windows.h>

#include "app/pending_event.h"

// What the still-image service says about this process's launch.
struct LaunchQuery {
    bool asked = false;  // false: the still-image service is not available
    PendingEvent event;
};

// Asks the still-image service which event launched this process: its event
// number, the model type when the launching device's description names a
// model exactly, and whether the button mode accepts the event.
LaunchQuery QueryLaunchEvent(WORD buttonMode);

// Whether the button mode lets the event through.
bool IsEventAccepted(EventNumber eventNumber, WORD buttonMode);

// The event part of start-up: the Event keys of the config file, from which
// the resident may take the event over, and the log line; nothing for a start
// without an event. False when start-up ends here (silently, when an Event
// key cannot be written).
bool StartButtonEvent(const PendingEvent& event, WORD buttonMode);

// An accepted event beside a resident instance: handed over with message
// 1428; without the answer 100 this process carries it out itself.
void HandOverButtonEvent(HWND resident, const PendingEvent& event);
// An accepted event with no resident instance: launched in this process.
void LaunchButtonEvent(const PendingEvent& event, WORD buttonMode);

// Carries out the event in a process in which the settings dialog exists,
// unless `window` (the own dialog or the resident's) is visible. The process
// that received the press has checked the event against the button mode.
void HandleButtonEvent(HWND window, const PendingEvent& event);

// Message 1428 in the resident instance: the event from the message's
// parameters, or, when both are 0, from the Event keys of the config file (0
// for a missing key).
PendingEvent HandedOverEvent(WPARAM eventNumber, LPARAM modelType);
