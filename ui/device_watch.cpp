// The settings window keeps the scanner's panel current: it watches for the
// scanner's arrival and removal, for the computer's resume, and retries once
// a second while a scanner does not answer or a push left its panel short.
// Identification attempts after an arrival or a resume run one per timer
// tick, so the window answers between them.

#include <windows.h>
#include <dbt.h>

#include "settings/settings.h"
#include "frame/support_log.h"
#include "texts/coded_message.h"
#include "device/transport.h"
#include "jobs/settings_push.h"
#include "scanner/identify_model.h"
#include "models/model_types.h"
#include "models/scanner_models.h"
#include "ui/settings_dialog.h"

namespace {

// {6BDD1FC6-810F-11D0-BEC7-08002BE2092F}: the still-image device interface class.
constexpr GUID kStillImageInterface = {
    0x6BDD1FC6, 0x810F, 0x11D0, {0xBE, 0xC7, 0x08, 0x00, 0x2B, 0xE2, 0x09, 0x2F}};

constexpr UINT kRetryPeriodMs = 1000;

// Main code of a failing settings read after a new scanner arrived.
constexpr char kArrivalReadFailed[] = "2001";
constexpr char kArrivalReadDetail[] = "1001";

// A still-image interface of one of our scanners arriving or leaving.
bool IsScannerInterfaceChange(WPARAM event, LPARAM data) {
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) {
        return false;
    }
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
    if (!header || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) {
        return false;
    }
    const auto* record = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(data);
    return IsEqualGUID(record->dbcc_classguid, kStillImageInterface) &&
           IsScannerUsbPath(record->dbcc_name);
}

}  // namespace

void CTavrinDlg::RegisterForDeviceChanges() {
    DEV_BROADCAST_DEVICEINTERFACE_A filter = {};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kStillImageInterface;
    // Kept for the life of the window: the system drops it with the window.
    RegisterDeviceNotificationA(m_hWnd, &filter, DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
}

void CTavrinDlg::StartRetryTimer() {
    m_retryTimer = SetTimer(m_hWnd, kRetryTimerId, kRetryPeriodMs, nullptr);
}

void CTavrinDlg::StopRetryTimer() {
    KillTimer(m_hWnd, kRetryTimerId);
    m_retryTimer = 0;
}

bool CTavrinDlg::DeferWhileAttempting(ScannerWork work, WPARAM argument) {
    if (!m_attempts.Running()) {
        return false;
    }
    if (work == ScannerWork::kRetry) {
        // Timer messages wait as one, however often the timer fell due.
        StopRetryTimer();
        for (const DeferredWork& waiting : m_deferred) {
            if (waiting.work == ScannerWork::kRetry) {
                return true;
            }
        }
    }
    m_deferred.push_back({work, argument});
    return true;
}

void CTavrinDlg::RunDeferredWork() {
    while (!m_attempts.Running() && !m_deferred.empty()) {
        DeferredWork next = m_deferred.front();
        m_deferred.pop_front();
        LRESULT ignored = 0;
        switch (next.work) {
            case ScannerWork::kDeviceChange:
                TakeDeviceChange(next.argument, &ignored);
                break;
            case ScannerWork::kPower:
                TakePowerBroadcast(next.argument);
                break;
            case ScannerWork::kRetry:
                RetryNow();
                break;
            case ScannerWork::kPush:
                PushAndRepair(static_cast<PushKind>(next.argument));
                break;
            case ScannerWork::kPushChanged:
                PushChangedSettings();
                break;
        }
    }
}

void CTavrinDlg::StopAttempts() {
    KillTimer(m_hWnd, kAttemptTimerId);
    m_attempts.Stop();
    m_deferred.clear();
}

void CTavrinDlg::PushAndRepair(PushKind kind) {
    if (DeferWhileAttempting(ScannerWork::kPush, kind)) {
        return;
    }
    bool scannerKnown = CurrentModelType() != 0;
    uint32_t status = 0;
    if (RetryAfterPush(scannerKnown, PushSettingsToScanner(kind, &status))) {
        LogLine("push left the panel short, retry timer started");
        StartRetryTimer();
    }
}

bool CTavrinDlg::OnDeviceChange(WPARAM event, LPARAM data, LRESULT* result) {
    if (!IsScannerInterfaceChange(event, data) ||
        DeferWhileAttempting(ScannerWork::kDeviceChange, event)) {
        return false;
    }
    return TakeDeviceChange(event, result);
}

bool CTavrinDlg::TakeDeviceChange(WPARAM event, LRESULT* result) {
    ModelType previous = CurrentModelType();
    LogLine("scanner %s", event == DBT_DEVICEARRIVAL ? "arrived" : "removed");
    uint32_t availability = 0;
    TransportInit(&availability, kTransportStillImage);
    if (event == DBT_DEVICEARRIVAL) {
        m_modelBeforeArrival = previous;
        m_attempts.StartForArrival();
        return RunAttempt(result);
    }
    CurrentModelType() = IdentifyModel().model;
    return AfterIdentification(previous, result);
}

// One attempt of the run; the next follows on the attempt timer. At the run's
// end the work that waited for it runs.
bool CTavrinDlg::RunAttempt(LRESULT* result) {
    bool handled = false;
    AttemptOutcome attempt = m_attempts.Attempt();
    CurrentModelType() = attempt.model;
    switch (attempt.next) {
        case AttemptResult::kTryAgain:
            SetTimer(m_hWnd, kAttemptTimerId, m_attempts.PauseMs(), nullptr);
            return false;
        case AttemptResult::kNoAnswer:
            LogLine(m_attempts.ForArrival() ? "arrival: no scanner answers, retry timer started"
                                            : "resume: no scanner answers, retry timer started");
            StartRetryTimer();
            break;
        case AttemptResult::kIdentified:
            if (m_attempts.ForArrival()) {
                handled = AfterIdentification(m_modelBeforeArrival, result);
            } else {
                PushAndRepair(kPushAll);
            }
            break;
    }
    RunDeferredWork();
    return handled;
}

void CTavrinDlg::OnAttemptTimer() {
    KillTimer(m_hWnd, kAttemptTimerId);
    if (!m_attempts.Running()) {
        return;
    }
    LRESULT ignored = 0;
    RunAttempt(&ignored);
}

bool CTavrinDlg::AfterIdentification(ModelType previous, LRESULT* result) {
    if (CurrentModelType() == previous) {
        LogLine("model type %d unchanged, nothing pushed", previous);
        return false;
    }
    LogLine("model type %d, was %d", CurrentModelType(), previous);
    PushKind kind = kPushAll;
    if (CurrentModelType() != 0) {
        // A new model may change which keys the settings file gets.
        int changed = IsCustomJobSwitchChanged();
        if (!ReadSettings()) {
            SetDetailCode(kArrivalReadDetail);
            ShowSystemError(kArrivalReadFailed);
            *result = 0;
            return true;
        }
        // SaveSettings reports its own failure; here it must stay silent, and
        // the panel then shows no job list.
        Codes().messageShown = TRUE;
        bool saved = SaveSettings();
        ClearMessageShown();
        if (!saved) {
            kind = kPushMessages;
        }
        if (changed) {
            LoadTexts();
        }
    }
    // The new scanner is tried again whatever kept its panel from being
    // sent whole.
    uint32_t status = 0;
    if (PassesPanelModelTest(CurrentModelType()) &&
        PushSettingsToScanner(kind, &status) != PushResult::kSent) {
        LogLine("push after arrival or removal did not reach a panel, retry timer started");
        StartRetryTimer();
    }
    return false;
}

void CTavrinDlg::OnRetryTimer() {
    if (DeferWhileAttempting(ScannerWork::kRetry, 0)) {
        return;
    }
    RetryNow();
}

void CTavrinDlg::RetryNow() {
    StopRetryTimer();
    Identification found = IdentifyModel();
    CurrentModelType() = found.model;
    if (!found.answered) {
        StartRetryTimer();
        return;
    }
    LogLine("retry timer: model type %d identified", CurrentModelType());
    PushAndRepair(kPushAll);
}

void CTavrinDlg::OnPowerBroadcast(WPARAM event) {
    if (!DeferWhileAttempting(ScannerWork::kPower, event)) {
        TakePowerBroadcast(event);
    }
}

// A wake sends the automatic resume, and the resume from user input after it
// when someone is there; the panel is refreshed on the first of them, once.
void CTavrinDlg::TakePowerBroadcast(WPARAM event) {
    if (event == PBT_APMSUSPEND) {
        m_resumeHandled = false;
        return;
    }
    if ((event != PBT_APMRESUMEAUTOMATIC && event != PBT_APMRESUMESUSPEND) || m_resumeHandled) {
        return;
    }
    m_resumeHandled = true;
    LogLine("resume");
    if (!PassesPanelModelTest(CurrentModelType())) {
        return;
    }
    m_attempts.StartForResume();
    LRESULT ignored = 0;
    RunAttempt(&ignored);
}
