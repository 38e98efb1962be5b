#include "sim/sti_device.h"

#include "sim/device_lock.h"
#include "sim/scanner_model.h"

namespace sim {

namespace {

constexpr DWORD kCapabilities = STI_GENCAP_NOTIFICATIONS | STI_GENCAP_WIA;

void RecordClose(const DeviceLink& link) {
    Session session;
    if (session.ok()) {
        session.Record(CaptureEntry("close", link.deviceId));
    }
}

}  // namespace

STDMETHODIMP StiDevice::QueryInterface(REFIID riid, void** object) {
    if (!object) {
        return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IStiDevice)) {
        *object = static_cast<IStiDevice*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) StiDevice::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&references_));
}

// The last release closes the device: a subscription ends and a lock this
// object holds is given up, as when a client's device handle is closed.
STDMETHODIMP_(ULONG) StiDevice::Release() {
    LONG left = InterlockedDecrement(&references_);
    if (left == 0) {
        if (subscription_.active()) {
            subscription_.Stop(link_);
        }
        ReleaseDeviceLock(link_, true);
        RecordClose(link_);
        delete this;
    }
    return static_cast<ULONG>(left);
}

HRESULT StiDevice::Remember(HRESULT hr) {
    InterlockedExchange(&lastError_, hr);
    return hr;
}

bool StiDevice::Online() {
    Session session;
    if (!session.ok()) {
        return false;
    }
    const DeviceConfig* device = session.scenario().Find(link_.deviceId);
    return device && device->plugged && !device->offline &&
           session.StateOf(link_.deviceId).plugGeneration == link_.plugGeneration;
}

STDMETHODIMP StiDevice::Initialize(HINSTANCE, LPCWSTR, DWORD, DWORD) {
    // CreateDevice hands out initialised objects.
    return S_OK;
}

STDMETHODIMP StiDevice::GetCapabilities(PSTI_DEV_CAPS capabilities) {
    if (!capabilities) {
        return STIERR_INVALID_PARAM;
    }
    capabilities->dwGeneric = kCapabilities;
    return S_OK;
}

STDMETHODIMP StiDevice::GetStatus(PSTI_DEVICE_STATUS status) {
    if (!status) {
        return STIERR_INVALID_PARAM;
    }
    if (status->StatusMask & STI_DEVSTATUS_ONLINE_STATE) {
        status->dwOnlineState = Online() ? STI_ONLINESTATE_OPERATIONAL : STI_ONLINESTATE_OFFLINE;
        status->dwHardwareStatusCode = 0;
    }
    if (status->StatusMask & STI_DEVSTATUS_EVENTS_STATE) {
        status->dwEventHandlingState = STI_EVENTHANDLING_ENABLED;
        status->dwPollingInterval = 0;
    }
    return S_OK;
}

STDMETHODIMP StiDevice::DeviceReset() {
    Session session;
    if (!session.ok()) {
        return Remember(E_FAIL);
    }
    const DeviceConfig* device = session.scenario().Find(link_.deviceId);
    DeviceState& state = session.StateOf(link_.deviceId);
    if (!device || !device->plugged || state.plugGeneration != link_.plugGeneration) {
        return Remember(kHrDeviceGone);
    }
    ScannerModel(*device, state, session.folder()).Reset();
    session.Record(CaptureEntry("reset", link_.deviceId));
    return Remember(S_OK);
}

STDMETHODIMP StiDevice::Diagnostic(LPSTI_DIAG diagnostic) {
    if (!diagnostic) {
        return STIERR_INVALID_PARAM;
    }
    diagnostic->dwVendorDiagCode = 0;
    diagnostic->dwStatusMask = 0;
    diagnostic->sErrorInfo.dwSize = sizeof(diagnostic->sErrorInfo);
    diagnostic->sErrorInfo.dwGenericError = Online() ? S_OK : kHrOffline;
    diagnostic->sErrorInfo.dwVendorError = 0;
    diagnostic->sErrorInfo.szExtendedErrorText[0] = L'\0';
    return S_OK;
}

STDMETHODIMP StiDevice::Escape(STI_RAW_CONTROL_CODE code, LPVOID in, DWORD inSize, LPVOID out,
                               DWORD outSize, LPDWORD actual) {
    return Remember(DriverEscape(link_, code, in, inSize, out, outSize, actual));
}

STDMETHODIMP StiDevice::GetLastError(LPDWORD lastError) {
    if (!lastError) {
        return STIERR_INVALID_PARAM;
    }
    *lastError = static_cast<DWORD>(lastError_);
    return S_OK;
}

STDMETHODIMP StiDevice::LockDevice(DWORD timeoutMs) {
    return Remember(AcquireDeviceLock(link_, timeoutMs));
}

STDMETHODIMP StiDevice::UnLockDevice() {
    return Remember(ReleaseDeviceLock(link_, false));
}

// The scanners speak only through escapes; the raw channel of other
// still-image devices does not exist here.
STDMETHODIMP StiDevice::RawReadData(LPVOID, LPDWORD, LPOVERLAPPED) {
    return STIERR_UNSUPPORTED;
}

STDMETHODIMP StiDevice::RawWriteData(LPVOID, DWORD, LPOVERLAPPED) {
    return STIERR_UNSUPPORTED;
}

STDMETHODIMP StiDevice::RawReadCommand(LPVOID, LPDWORD, LPOVERLAPPED) {
    return STIERR_UNSUPPORTED;
}

STDMETHODIMP StiDevice::RawWriteCommand(LPVOID, DWORD, LPOVERLAPPED) {
    return STIERR_UNSUPPORTED;
}

STDMETHODIMP StiDevice::Subscribe(LPSTISUBSCRIBE subscribe) {
    if (!subscribe) {
        return STIERR_INVALID_PARAM;
    }
    return Remember(subscription_.Start(link_, *subscribe));
}

STDMETHODIMP StiDevice::GetLastNotificationData(LPSTINOTIFY notify) {
    return Remember(ReadLastNotification(link_, notify));
}

STDMETHODIMP StiDevice::UnSubscribe() {
    return Remember(subscription_.Stop(link_));
}

STDMETHODIMP StiDevice::GetLastErrorInfo(STI_ERROR_INFO* info) {
    if (!info) {
        return STIERR_INVALID_PARAM;
    }
    info->dwSize = sizeof(*info);
    info->dwGenericError = static_cast<DWORD>(lastError_);
    info->dwVendorError = 0;
    info->szExtendedErrorText[0] = L'\0';
    return S_OK;
}

}  // namespace sim
