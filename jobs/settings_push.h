#pragma once
// The settings push: brings the scanner's panel up to date after anything
// that may change what it shows (start-up, OK, the tray's mode commands,
// another program's request, arrival, resume, the retry timer). It
// re-identifies the scanner, draws what the panel class needs and uploads it.

#include <cstdint>

#include "panel/panel_image.h"
#include "panel/panel_messages.h"
#include "panel/panel_renderer.h"
#include "settings/job_table.h"
#include "settings/settings.h"

enum PushKind : int {
    kPushAll = 0,       // messages and job list drawn
    kPushJobs = 1,      // job list drawn; the messages of the last drawing sent again
    kPushMessages = 2,  // messages drawn; the job list sent blank
};

enum class PushResult {
    kSent,           // the panel took everything the push had for it
    kNotSent,        // no scanner answered the identification, the hold was
                     // refused, a command was not taken, or the job file
                     // could not be read: the panel is short until a retry
    kDrawingFailed,  // reported here, main code "0014"
    kNoPanel,        // the scanner answered but has no panel upload (classes 4, 5, unknown)
    kScannerHeld,    // another program held the scanner past the lock wait:
                     // nothing was sent; push again once it is free
};

struct PushOutcome {
    PushResult result;
    ModelType model;  // what the identification found, 0 when no scanner answered
    uint32_t status;  // the upload's status word; kUploadNotHeld when none ran
};

// What pushes draw with and into, kept by their caller from one push to the
// next: the renderer, whose font is prepared once and whose geometry each
// push sets for the model it found; the message catalogue, which each push
// of the messages reloads; and the image store, from which a push of the job
// list alone sends again the messages the last drawing left.
struct PanelDrawing {
    PanelRenderer renderer;
    PanelMessages messages;
    PanelImageStore images;
};

// Brings the panel up to date from what the caller holds: the settings (the
// button mode, the custom job switch as last read, the job file), the job
// table, which the push reloads from the job file when it draws or launches
// need it (left as it was when the file cannot be read), the user's language
// the texts are drawn for, and the drawing it draws into and uploads from.
// The caller keeps the model type found. Nothing is reported to the user
// except a drawing failure.
PushOutcome PushSettingsToScanner(PushKind kind, const SettingsState& settings, JobsState& jobs,
                                  LANGID userLanguage, PanelDrawing& drawing);

// Whether the one-second retry timer should follow a push: when the push did
// not reach a scanner that was there before it (its model type known), or
// found the scanner held by another program, so the timer's push of
// everything repairs the panel once it answers. A scanner that was not known
// before and did not answer is the arrival's business, and a drawing failure
// has been reported.
bool RetryAfterPush(bool scannerKnownBefore, PushResult result);

// The table's group and job lines with their labels, as the renderer draws
// them.
JobListLines JobListLinesOf(const JobTable& table);
