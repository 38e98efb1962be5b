/*
 * Runs one push of the settings to the scanner's panel: it identifies the scanner, then, by the
 * panel class found, draws images, sends text or only reloads the job table. A short-lived Push
 * object bundles the caller's settings, job table, language and drawing with the outcome being
 * filled in. ToPanel dispatches to ToImagePanel or ToTextPanel, which end in Sent.
 * PushSettingsToScanner wraps it and tells a scanner held by another program apart from one that
 * did not answer by watching the transport's count of lock waits that ran out. RetryAfterPush
 * turns the result into the caller's retry decision.
 */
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

void ReportDrawingFailure(const char* detailCode) {
    ShowSystemError(kDrawingFailed, detailCode);
}

// One push: what it was given, and what it found and left.
struct Push {
    PushKind kind;
    const SettingsState& settings;
    JobsState& jobs;
    LANGID userLanguage;
    PanelDrawing& drawing;
    // Starts as model 0 and kUploadNotHeld; ToPanel sets the model and Sent sets the status, so a
    // return before any upload keeps the status of no upload.
    PushOutcome outcome;

    // The job list is drawn unless the messages alone are pushed or the
    // button is not used, in which case the panel shows no jobs.
    bool DrawsJobs() const {
        return (kind == kPushAll || kind == kPushJobs) && settings.record.Setting != kNotUsed;
    }

    bool LoadJobs() {
        return LoadJobTable(settings.jobFile, outcome.model, settings.customJobsEnabled == 1, jobs);
    }

    UploadContent Content() const { return {outcome.model, jobs.table, settings.record.Setting}; }

    // The upload's status word is kept whether or not the data went through.
    PushResult Sent(const UploadResult& upload) {
        outcome.status = upload.status;
        // Not the user's concern: the caller retries a panel left short.
        return upload.sent ? PushResult::kSent : PushResult::kNotSent;
    }

    PushResult ToImagePanel() {
        ModelType model = outcome.model;
        PanelClass panel = PanelClassOf(model);
        PanelImageStore& images = drawing.images;
        // Geometry is set for the model just found before any cell is drawn, so each push draws at
        // that model's panel size.
        PreparePanelGeometry(model, drawing.renderer);
        // For kPushJobs the message cells are not redrawn: the image store still holds those of
        // the last drawing, and the upload sends them again.
        if (DrawsMessages(kind)) {
            LoadPanelMessages(model, drawing.messages);
            if (!RenderMessageCells(drawing.renderer, userLanguage, model, drawing.messages,
                                    images)) {
                ReportDrawingFailure(kMessagesNotDrawn);
                return PushResult::kDrawingFailed;
            }
        }
        if (DrawsJobs()) {
            // A job file that cannot be read now must not reach the panel as
            // no jobs: the panel keeps what it shows until a retry reads it.
            if (!LoadJobs()) {
                LogLine("push: the job file cannot be read now, the panel keeps its job list");
                // Returns before the upload, so nothing at all reaches the panel on this push.
                return PushResult::kNotSent;
            }
            if (!RenderJobCells(drawing.renderer, userLanguage, model, JobListLinesOf(jobs.table),
                                images)) {
                ReportDrawingFailure(kJobListNotDrawn);
                return PushResult::kDrawingFailed;
            }
        } else {
            // Only messages pushed, or the button not used: the job list cells are cleared, so the
            // panel gets a blank list rather than the previous one.
            ClearJobListImages(images);
        }
        // Class 3 uploads with a null image store, so only the content goes; classes 1 and 2 send
        // the drawn images with it.
        return Sent(UploadPanelData(Content(), panel != kPanelDrawnOnly ? &images : nullptr));
    }

    PushResult ToTextPanel() {
        if (DrawsJobs() && !LoadJobs()) {
            LogLine("push: the job file cannot be read now, the panel keeps its job text");
            return PushResult::kNotSent;
        }
        return Sent(UploadTextPanelData(Content()));
    }

    PushResult ToPanel() {
        // Identification runs on every push. Its model is recorded before the dispatch, so the
        // caller learns it even when nothing is sent.
        Identification found = IdentifyModel();
        outcome.model = found.model;
        PanelClass panel = PanelClassOf(found.model);
        LogLine("push (%s): model type %d, panel class %d", PushKindName(kind), found.model, panel);
        switch (panel) {
            case kPanelImages128:
            case kPanelImages104:
            case kPanelDrawnOnly:
                return ToImagePanel();
            case kPanelText:
                return ToTextPanel();
            // Classes 4 and 5, and kPanelNone for an unidentified scanner, end here.
            default:
                LogLine("push: no panel upload for this model");
                // Launches read the job paths from the table: keep it current.
                if (settings.customJobsEnabled == 1) {
                    // The result is ignored: on a read failure the table stays as it was.
                    LoadJobs();
                }
                return found.answered ? PushResult::kNoPanel : PushResult::kNotSent;
        }
    }
};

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

PushOutcome PushSettingsToScanner(PushKind kind, const SettingsState& settings, JobsState& jobs,
                                  LANGID userLanguage, PanelDrawing& drawing) {
    // A change in this counter by the end means a lock wait gave up during this push. Example: 3
    // before and 4 after, with kNotSent, becomes kScannerHeld; 3 and 3 stays kNotSent.
    uint32_t runOutBefore = TransportLockWaitsRunOut();
    const PushOutcome nothingYet{PushResult::kNotSent, 0, kUploadNotHeld};
    Push push{kind, settings, jobs, userLanguage, drawing, nothingYet};
    push.outcome.result = push.ToPanel();
    // Only kNotSent is reinterpreted; a push that sent, had no panel or failed to draw keeps its
    // result.
    if (push.outcome.result == PushResult::kNotSent && TransportLockWaitsRunOut() != runOutBefore) {
        LogLine("push: another program holds the scanner, nothing sent");
        push.outcome.result = PushResult::kScannerHeld;
    }
    return push.outcome;
}

bool RetryAfterPush(bool scannerKnownBefore, PushResult result) {
    // A held scanner always retries, and kNotSent retries only if a model was known before. kSent,
    // kNoPanel, kDrawingFailed, and kNotSent for an unknown scanner do not retry.
    return result == PushResult::kScannerHeld ||
           (scannerKnownBefore && result == PushResult::kNotSent);
}
