#pragma once
// Button events at start-up and their hand-over: which event launched this
// process, whether it suits the button mode, handing it to the resident
// instance (message 1428) or launching the application here, and carrying
// out a handed-over event in the resident instance.

#include <windows.h>

// Asks the still-image service which event launched this process: sets the
// application's event number, and its scanner code when the launching
// device's description names a model exactly. False when the still-image
// service is not available.
bool QueryLaunchEvent();

// Whether the button mode lets the event through.
bool IsEventAccepted(int eventNumber, WORD buttonMode);
// Sets the application's event accepted flag for the pending event.
void CheckEventAccepted(WORD buttonMode);

// The event part of start-up: launch information, the Event keys of the
// config file, acceptance; an event sets run mode 1. False when start-up ends
// here (after the coded message, or silently when an Event key cannot be
// written).
bool StartButtonEvent();

// Run mode 1 with a resident instance: an accepted event is handed over with
// message 1428; without the answer 100 this process carries it out itself.
void HandOverButtonEvent();
// Run mode 1 alone: an accepted event is launched in this process.
void LaunchButtonEvent();

// Carries out the pending event in a process in which the settings dialog
// exists, unless `window` (the own dialog or the resident's) is visible.
void HandleButtonEvent(HWND window);

// Message 1428 in the resident instance: run mode 1, and the pending event
// from the message's parameters, or, when both are 0, from the Event keys of
// the config file (0 for a missing key).
void TakeHandedOverEvent(WPARAM eventNumber, LPARAM scannerCode);
