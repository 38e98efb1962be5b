#pragma once
// The settings push as the program's edges make it (start-up and the settings
// window's handlers): the only place where the push meets the process's
// settings, job table, image store and current model type.

#include "jobs/settings_push.h"
#include "panel/panel_image.h"

// The process's image store: the push draws into it and uploads from it. It
// outlives a push because a push of the job list alone sends again the
// messages the last drawing left.
PanelImageStore& ImageStore();

// Reads the custom job switch again (its change rewrites the settings), then
// pushes with the process's settings, job table and images; the model type
// the push found becomes the current one.
PushResult PushCurrentSettings(PushKind kind);
