// The settings window's side of keeping the scanner's panel current: it
// hears of the scanner's arrival and removal, the computer's resume, its
// timers and pushes, asks the scanner keeper what follows, and carries that
// out: the retry timer once a second while a scanner does not answer or a
// push left its panel short, identification attempts one per attempt-timer
// tick, so the window answers between them, and the steps themselves.

#include <windows.h>
#include <dbt.h>

#include "device/transport.h"
#include "jobs/model_settings.h"
#include "jobs/scanner_keeper.h"
#include "models/model_types.h"
#include "models/scanner_models.h"
#include "scanner/identify_model.h"
#include "ui/process_push.h"
#include "ui/settings_dialog.h"

namespace {

// {6BDD1FC6-810F-11D0-BEC7-08002BE2092F}: the still-image device interface class.
constexpr GUID kStillImageInterface = {
    0x6BDD1FC6, 0x810F, 0x11D0, {0xBE, 0xC7, 0x08, 0x00, 0x2B, 0xE2, 0x09, 0x2F}};

constexpr UINT kRetryPeriodMs = 1000;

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

PowerEvent PowerEventOf(WPARAM event) {
    switch (event) {
        case PBT_APMSUSPEND:
            return PowerEvent::kSuspend;
        case PBT_APMRESUMEAUTOMATIC:
        case PBT_APMRESUMESUSPEND:
            return PowerEvent::kResume;
        default:
            return PowerEvent::kOther;
    }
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

bool CTavrinDlg::Carry(KeeperOrder order) {
    bool readFailed = false;
    for (;;) {
        if (order.retryTimer == RetryTimer::kStart) {
            SetTimer(m_hWnd, kRetryTimerId, kRetryPeriodMs, nullptr);
        } else if (order.retryTimer == RetryTimer::kStop) {
            KillTimer(m_hWnd, kRetryTimerId);
        }
        if (order.attemptPauseMs != 0) {
            SetTimer(m_hWnd, kAttemptTimerId, order.attemptPauseMs, nullptr);
        }
        switch (order.step) {
            case KeeperStep::kNone:
                return readFailed;
            case KeeperStep::kReopen: {
                uint32_t availability = 0;
                TransportInit(&availability, kTransportStillImage);
                order = m_keeper.Reopened(order);
                break;
            }
            case KeeperStep::kIdentify: {
                Identification found = IdentifyModel();
                CurrentModelType() = found.model;
                order = m_keeper.Identified(order, found);
                break;
            }
            case KeeperStep::kRefreshSettings: {
                ModelSettings settings = RefreshSettingsForModel();
                readFailed = readFailed || !settings.read;
                if (settings.read && settings.switchChanged) {
                    LoadTexts();
                }
                order = m_keeper.SettingsRefreshed(order, settings);
                break;
            }
            case KeeperStep::kPush: {
                PushResult result = PushCurrentSettings(order.kind);
                order = m_keeper.Pushed(order, result, CurrentModelType());
                break;
            }
        }
    }
}

void CTavrinDlg::PushAndRepair(PushKind kind) {
    Carry(m_keeper.PushRequested(kind, CurrentModelType()));
}

void CTavrinDlg::PushChangedSettings() {
    Carry(m_keeper.SettingsChanged(CurrentModelType()));
}

bool CTavrinDlg::OnDeviceChange(WPARAM event, LPARAM data, LRESULT* result) {
    if (!IsScannerInterfaceChange(event, data)) {
        return false;
    }
    // A settings read that failed after a new scanner takes the message.
    if (Carry(m_keeper.DeviceChanged(event == DBT_DEVICEARRIVAL, CurrentModelType()))) {
        *result = 0;
        return true;
    }
    return false;
}

void CTavrinDlg::OnPowerBroadcast(WPARAM event) {
    Carry(m_keeper.PowerChanged(PowerEventOf(event), CurrentModelType()));
}

void CTavrinDlg::OnRetryTimer() {
    Carry(m_keeper.RetryTimerDue(CurrentModelType()));
}

void CTavrinDlg::OnAttemptTimer() {
    KillTimer(m_hWnd, kAttemptTimerId);
    Carry(m_keeper.AttemptTimerDue(CurrentModelType()));
}

void CTavrinDlg::StopScannerWork() {
    KillTimer(m_hWnd, kAttemptTimerId);
    m_keeper.Stop();
    KillTimer(m_hWnd, kRetryTimerId);
}
