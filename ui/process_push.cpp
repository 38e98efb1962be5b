#include "ui/process_push.h"

#include "models/model_types.h"
#include "panel/panel_renderer.h"
#include "settings/job_table.h"
#include "settings/settings.h"

PushResult PushCurrentSettings(PushKind kind) {
    ReloadCustomJobSwitch();
    PushOutcome outcome = PushSettingsToScanner(kind, Settings(), Jobs(), ImageStore());
    CurrentModelType() = outcome.model;
    return outcome.result;
}
