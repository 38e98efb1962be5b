// The settings window keeps the scanner's panel current: it watches for the
// scanner's arrival and removal, for the computer's resume, and retries once
// a second while a scanner does not answer or a push left its panel short.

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

constexpr int kArrivalAttempts = 30;
constexpr DWORD kArrivalPauseMs = 100;
constexpr int kResumeAttempts = 10;
constexpr DWORD kResumePauseMs = 200;
constexpr char kRetryDebugLine[] = "GetMachineID() retry\n";

// Main code of a failing settings read after a new scanner arrived.
constexpr char kArrivalReadFailed[] = "2001";
constexpr char kArrivalReadDetail[] = "1001";

// Identifies up to `attempts` times, `pauseMs` apart; true once a model type
// is known.
bool IdentifyWithRetries(int attempts, DWORD pauseMs) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        IdentifyModel(&CurrentModelType());
        if (CurrentModelType() != 0) {
            return true;
        }
        OutputDebugStringA(kRetryDebugLine);
        Sleep(pauseMs);
    }
    return false;
}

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

void CTavrinDlg::PushAndRepair(PushKind kind) {
    bool scannerKnown = CurrentModelType() != 0;
    uint32_t status = 0;
    if (RetryAfterPush(scannerKnown, PushSettingsToScanner(kind, &status))) {
        LogLine("push left the panel short, retry timer started");
        StartRetryTimer();
    }
}

bool CTavrinDlg::OnDeviceChange(WPARAM event, LPARAM data, LRESULT* result) {
    if (!IsScannerInterfaceChange(event, data)) {
        return false;
    }
    ModelType previous = CurrentModelType();
    LogLine("scanner %s", event == DBT_DEVICEARRIVAL ? "arrived" : "removed");
    uint32_t availability = 0;
    TransportInit(&availability, kTransportStillImage);
    if (event == DBT_DEVICEARRIVAL) {
        if (!IdentifyWithRetries(kArrivalAttempts, kArrivalPauseMs)) {
            LogLine("arrival: no scanner answers, retry timer started");
            StartRetryTimer();
            return false;
        }
    } else {
        IdentifyModel(&CurrentModelType());
    }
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
    StopRetryTimer();
    if (!IdentifyModel(&CurrentModelType())) {
        StartRetryTimer();
        return;
    }
    LogLine("retry timer: model type %d identified", CurrentModelType());
    PushAndRepair(kPushAll);
}

// A wake sends the automatic resume, and the resume from user input after it
// when someone is there; the panel is refreshed on the first of them, once.
void CTavrinDlg::OnPowerBroadcast(WPARAM event) {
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
    if (!IdentifyWithRetries(kResumeAttempts, kResumePauseMs)) {
        LogLine("resume: no scanner answers, retry timer started");
        StartRetryTimer();
        return;
    }
    PushAndRepair(kPushAll);
}
