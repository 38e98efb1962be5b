#include "ui/process_push.h"

#include "models/model_types.h"
#include "settings/job_table.h"
#include "settings/settings.h"

PanelImageStore& ImageStore() {
    static PanelImageStore store;
    return store;
}

PushResult PushCurrentSettings(PushKind kind) {
    ReloadCustomJobSwitch();
    PushOutcome outcome = PushSettingsToScanner(kind, Settings(), Jobs(), ImageStore());
    CurrentModelType() = outcome.model;
    return outcome.result;
}
