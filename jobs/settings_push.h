#pragma once
// The settings push: brings the scanner's panel up to date after anything
// that may change what it shows (start-up, OK, the tray's mode commands,
// another program's request, arrival, resume, the retry timer). It
// re-identifies the scanner, draws what the panel class needs and uploads it.

#include <cstdint>

#include "panel/panel_renderer.h"
#include "settings/job_table.h"

enum PushKind : int {
    kPushAll = 0,       // messages and job list drawn
    kPushJobs = 1,      // job list drawn; the messages of the last drawing sent again
    kPushMessages = 2,  // messages drawn; the job list sent blank
};

// True when the model has a panel upload (classes 1, 2, 3, 6), whatever the
// upload reported; false when drawing failed (reported here, main code
// "0014") or the model has none (no scanner, classes 4 and 5). status
// receives the upload's status word.
bool PushSettingsToScanner(PushKind kind, uint32_t* status);

// The table's group and job lines with their labels, as the renderer draws
// them.
JobListLines JobListLinesOf(const JobTable& table);
