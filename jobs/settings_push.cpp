#include "jobs/settings_push.h"

#include "settings/settings.h"
#include "texts/coded_message.h"
#include "settings/job_table.h"
#include "scanner/identify_model.h"
#include "models/model_types.h"
#include "panel/panel_messages.h"
#include "panel/panel_renderer.h"
#include "panel/panel_upload.h"
#include "frame/support_log.h"
#include "device/transport.h"

namespace {

constexpr char kDrawingFailed[] = "0014";
constexpr char kMessagesNotDrawn[] = "0001";
constexpr char kJobListNotDrawn[] = "0002";

const char* PushKindName(PushKind kind) {
    return kind == kPushAll ? "all" : kind == kPushJobs ? "job list" : "messages";
}

bool DrawsMessages(PushKind kind) {
    return kind == kPushAll || kind == kPushMessages;
}

// The job list is drawn unless the messages alone are pushed or the button
// is not used, in which case the panel shows no jobs.
bool DrawsJobs(PushKind kind) {
    return (kind == kPushAll || kind == kPushJobs) && Settings().record.Setting != kNotUsed;
}

void ReportDrawingFailure(const char* detailCode) {
    ShowSystemError(kDrawingFailed, detailCode);
}

PushResult PushImagePanel(PushKind kind, ModelType model, uint32_t* status) {
    PanelClass panel = PanelClassOf(model);
    PreparePanelGeometry(model);
    if (DrawsMessages(kind)) {
        LoadPanelMessages(model);
        if (!RenderMessageCells(model)) {
            ReportDrawingFailure(kMessagesNotDrawn);
            return PushResult::kDrawingFailed;
        }
    }
    if (DrawsJobs(kind)) {
        // A job file that cannot be read now must not reach the panel as no
        // jobs: the panel keeps what it shows until a retry reads it.
        if (!LoadJobTable()) {
            LogLine("push: the job file cannot be read now, the panel keeps its job list");
            return PushResult::kNotSent;
        }
        if (!RenderJobCells(model, JobListLinesOf(Jobs().table))) {
            ReportDrawingFailure(kJobListNotDrawn);
            return PushResult::kDrawingFailed;
        }
    } else {
        ClearJobListImages();
    }
    // Not the user's concern: the caller retries a panel left short.
    return UploadPanelData(panel != kPanelDrawnOnly, status) ? PushResult::kSent
                                                             : PushResult::kNotSent;
}

PushResult PushTextPanel(PushKind kind, uint32_t* status) {
    if (DrawsJobs(kind) && !LoadJobTable()) {
        LogLine("push: the job file cannot be read now, the panel keeps its job text");
        return PushResult::kNotSent;
    }
    return UploadTextPanelData(status) ? PushResult::kSent : PushResult::kNotSent;
}

}  // namespace

JobListLines JobListLinesOf(const JobTable& table) {
    static_assert(kJobListGroups == kJobGroups && kJobListLinesPerGroup == 1 + kJobsPerGroup,
                  "the panel's job list holds the whole table");
    JobListLines list;
    for (int g = 0; g < kJobGroups; ++g) {
        const JobGroup& group = table.groups[g];
        list.lines[g][0] = {group.groupText, group.groupLabel};
        for (int k = 1; k <= kJobsPerGroup; ++k) {
            list.lines[g][k] = {group.jobText[k - 1], group.jobLabel[k - 1]};
        }
    }
    return list;
}

namespace {

PushResult PushToPanel(PushKind kind, uint32_t* status) {
    ReloadCustomJobSwitch();
    Identification found = IdentifyModel();
    CurrentModelType() = found.model;
    PanelClass panel = PanelClassOf(found.model);
    LogLine("push (%s): model type %d, panel class %d", PushKindName(kind), found.model, panel);
    switch (panel) {
        case kPanelImages128:
        case kPanelImages104:
        case kPanelDrawnOnly:
            return PushImagePanel(kind, found.model, status);
        case kPanelText:
            return PushTextPanel(kind, status);
        default:
            LogLine("push: no panel upload for this model");
            // Launches read the job paths from the table: keep it current.
            if (Settings().customJobsEnabled == 1) {
                LoadJobTable();
            }
            return found.answered ? PushResult::kNoPanel : PushResult::kNotSent;
    }
}

}  // namespace

PushResult PushSettingsToScanner(PushKind kind, uint32_t* status) {
    uint32_t runOutBefore = TransportLockWaitsRunOut();
    PushResult result = PushToPanel(kind, status);
    if (result == PushResult::kNotSent && TransportLockWaitsRunOut() != runOutBefore) {
        LogLine("push: another program holds the scanner, nothing sent");
        return PushResult::kScannerHeld;
    }
    return result;
}

bool RetryAfterPush(bool scannerKnownBefore, PushResult result) {
    return result == PushResult::kScannerHeld ||
           (scannerKnownBefore && result == PushResult::kNotSent);
}
