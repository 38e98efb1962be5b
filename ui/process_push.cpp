#include "ui/process_push.h"

#include "models/model_types.h"
#include "settings/job_table.h"
#include "settings/settings.h"
#include "texts/language.h"

PanelDrawing& ProcessDrawing() {
    static PanelDrawing drawing;
    return drawing;
}

PushResult PushCurrentSettings(PushKind kind) {
    ReloadCustomJobSwitch();
    PushOutcome outcome =
        PushSettingsToScanner(kind, Settings(), Jobs(), Language().userLanguage, ProcessDrawing());
    CurrentModelType() = outcome.model;
    return outcome.result;
}
