#pragma once
// The settings push as the program's edges make it (start-up and the settings
// window's handlers): the only place where the push meets the process's
// settings, job table, drawing, user language and current model type.

#include "jobs/settings_push.h"

// The process's drawing: start-up prepares its font and loads its catalogue
// once; the pushes draw into it and upload from it.
PanelDrawing& ProcessDrawing();

// Reads the custom job switch again (its change rewrites the settings), then
// pushes with the process's settings, job table, user language and drawing;
// the model type the push found becomes the current one.
PushResult PushCurrentSettings(PushKind kind);
