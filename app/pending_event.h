#pragma once
// The button event that launched this process, or that another instance
// handed over: what start-up, the hand-over and the launch pass along.

#include "device/event_number.h"
#include "models/model_types.h"

struct PendingEvent {
    EventNumber number = kEventNone;  // kEventNone: not started for an event
    ModelType modelType = 0;          // the launching scanner's; 0 when its description names none
    bool accepted = false;            // the button mode lets the event through
};
