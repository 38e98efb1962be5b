#include "jobs/settings_push.h"

#include "settings/settings.h"
#include "texts/coded_message.h"
#include "settings/job_table.h"
#include "panel/identify_model.h"
#include "models/model_types.h"
#include "panel/panel_messages.h"
#include "panel/panel_renderer.h"
#include "panel/panel_upload.h"

namespace {

constexpr char kDrawingFailed[] = "0014";
constexpr char kMessagesNotDrawn[] = "0001";
constexpr char kJobListNotDrawn[] = "0002";

bool DrawsMessages(PushKind kind) {
    return kind == kPushAll || kind == kPushMessages;
}

// The job list is drawn unless the messages alone are pushed or the button
// is not used, in which case the panel shows no jobs.
bool DrawsJobs(PushKind kind) {
    return (kind == kPushAll || kind == kPushJobs) && Settings().record.Setting != kNotUsed;
}

void ReportDrawingFailure(const char* detailCode) {
    SetDetailCode(detailCode);
    ShowSystemError(kDrawingFailed);
}

bool PushImagePanel(PushKind kind, PanelClass panel, uint32_t* status) {
    PreparePanelGeometry();
    if (DrawsMessages(kind)) {
        LoadPanelMessages();
        if (!RenderMessageCells()) {
            ReportDrawingFailure(kMessagesNotDrawn);
            return false;
        }
    }
    if (DrawsJobs(kind)) {
        if (LoadJobTable() && !RenderJobCells(Jobs().table)) {
            ReportDrawingFailure(kJobListNotDrawn);
            return false;
        }
    } else {
        ClearJobListImages();
    }
    // Whether the scanner took it is not the user's concern here: the
    // panel is pushed again on the next change, arrival or resume.
    UploadPanelData(panel != kPanelDrawnOnly, status);
    return true;
}

bool PushTextPanel(PushKind kind, uint32_t* status) {
    if (DrawsJobs(kind) && !LoadJobTable()) {
        return true;
    }
    UploadTextPanelData(status);
    return true;
}

}  // namespace

bool PushSettingsToScanner(PushKind kind, uint32_t* status) {
    ReloadCustomJobSwitch();
    IdentifyModel(&CurrentModelType());
    PanelClass panel = PanelClassOf(CurrentModelType());
    switch (panel) {
        case kPanelImages128:
        case kPanelImages104:
        case kPanelDrawnOnly:
            return PushImagePanel(kind, panel, status);
        case kPanelText:
            return PushTextPanel(kind, status);
        default:
            // Launches read the job paths from the table: keep it current.
            if (Settings().customJobsEnabled == 1) {
                LoadJobTable();
            }
            return false;
    }
}
