#include "device/event_monitor.h"

#include <sti.h>

#include <atomic>
#include <cstring>

#include "device/backend_common.h"
#include "device/backend_state.h"
#include "device/event_lookup.h"
#include "device/launch_list.h"
#include "device/sti_escape.h"
#include "device/thread_wait.h"
#include "frame/owners.h"

namespace {

constexpr size_t kMonitorNameUnits = 128;  // 256 bytes
constexpr size_t kRecordNameBytes = 128;

enum MonitorState : uint8_t {
    kMonitorWaiting = 0,
    kMonitorHandling = 1,
    kMonitorStopRequested = 2,
    kMonitorEnded = 3,
    kMonitorStarting = 4,
};

struct MonitorBlock {
    WCHAR deviceName[kMonitorNameUnits];  // the record's first 128 bytes, the rest zero
    HandleOwner signal;                   // manual reset: wakes the thread
    HandleOwner acknowledge;              // manual reset: started, or one wake-up handled
    IStiDevice* device;                   // the back-end's, not owned
    IStillImageW* instance;               // the back-end's, not owned
    std::atomic<uint8_t> state;
    HandleOwner thread;
    bool subscribed;
};

// Never destroyed, like the back-end's state: a monitor still running at
// process exit keeps its thread and events.
MonitorBlock& g_block = *new MonitorBlock();

// Closes the events, then the thread's handle: the thread must have ended.
void ClearBlock() {
    memset(g_block.deviceName, 0, sizeof(g_block.deviceName));
    g_block.signal.reset();
    g_block.acknowledge.reset();
    g_block.device = nullptr;
    g_block.instance = nullptr;
    g_block.state = kMonitorWaiting;
    g_block.thread.reset();
    g_block.subscribed = false;
}

// The monitor's device calls take the back-end's lock, as the worker's
// executions and holds do: a driver sees one call at a time.
template <typename Call>
HRESULT WithDeviceLock(Call call) {
    BackendState& backend = Backend();
    if (!backend.lock) {
        return call();
    }
    SectionGuard guard(backend.lock.get());
    return call();
}

void HandleNotification() {
    STINOTIFY notify = {};
    notify.dwSize = sizeof(notify);
    if (FAILED(WithDeviceLock([&] { return g_block.device->GetLastNotificationData(&notify); }))) {
        return;
    }
    EventNumber number = EventNumberOfNotification(notify.guidNotificationCode);
    if (number == kEventNone) {
        return;
    }
    wchar_t list[kLaunchListUnits];
    if (LookUpLaunchList(g_block.deviceName, number, list) && list[0] != L'\0') {
        g_block.instance->LaunchApplicationForDevice(g_block.deviceName, nullptr, &notify);
    }
}

DWORD WINAPI MonitorMain(void*) {
    g_block.state = kMonitorWaiting;
    SetEvent(g_block.acknowledge.get());
    for (;;) {
        WaitForSingleObject(g_block.signal.get(), INFINITE);
        // A stop is requested only while the thread waits, so a wake-up that
        // finds no stop request is a notification.
        uint8_t waiting = kMonitorWaiting;
        if (!g_block.state.compare_exchange_strong(waiting, kMonitorHandling)) {
            break;
        }
        // Reset before reading: a notification that arrives while this one is
        // handled wakes the thread again.
        ResetEvent(g_block.signal.get());
        HandleNotification();
        g_block.state = kMonitorWaiting;
        SetEvent(g_block.acknowledge.get());
    }
    ResetEvent(g_block.signal.get());
    g_block.state = kMonitorEnded;
    SetEvent(g_block.acknowledge.get());
    return 0;
}

}  // namespace

uint32_t BackendStartMonitor(const DeviceRecord& record, DWORD* lastError) {
    BackendState& backend = Backend();
    if (!backend.instance) {
        return kBackendFailed;
    }
    StopEventMonitor();
    if (backend.eventMode != sti_escape::kEventModeHeld) {
        return kBackendOk;
    }
    if (!backend.device || g_block.thread) {
        return kBackendFailed;
    }
    memcpy(g_block.deviceName, record.deviceName, kRecordNameBytes);
    g_block.device = backend.device.get();
    g_block.instance = backend.instance.get();
    g_block.state = kMonitorStarting;
    g_block.signal.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    g_block.acknowledge.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (g_block.signal && g_block.acknowledge) {
        g_block.thread.reset(CreateThread(nullptr, 0, MonitorMain, nullptr, 0, nullptr));
    }
    if (!g_block.thread) {
        *lastError = GetLastError();
        ClearBlock();
        return kBackendFailed;
    }
    WaitForSignal(g_block.acknowledge.get());
    ResetEvent(g_block.acknowledge.get());
    // Without the subscription the thread would wake only to stop.
    STISUBSCRIBE subscription = {};
    subscription.dwSize = sizeof(subscription);
    subscription.dwFlags = STI_SUBSCRIBE_FLAG_EVENT;
    subscription.hEvent = g_block.signal.get();
    g_block.subscribed =
        SUCCEEDED(WithDeviceLock([&] { return g_block.device->Subscribe(&subscription); }));
    return kBackendOk;
}

// A stop is asked for only while the thread waits, so that the notification
// in hand is read and passed on in full.
bool RequestStop() {
    uint8_t waiting = kMonitorWaiting;
    return g_block.state.compare_exchange_strong(waiting, kMonitorStopRequested) ||
           waiting == kMonitorEnded;
}

void StopEventMonitor() {
    if (g_block.thread) {
        // The thread sets the acknowledge event each time it is back to
        // waiting; it is reset before looking again, so a return to waiting
        // after that look always wakes this thread.
        WaitForSignal(g_block.acknowledge.get(), [] {
            if (RequestStop()) {
                return true;
            }
            ResetEvent(g_block.acknowledge.get());
            return RequestStop();
        });
        // Only now is the device told to stop notifying.
        if (g_block.subscribed) {
            WithDeviceLock([] { return g_block.device->UnSubscribe(); });
        }
        SetEvent(g_block.signal.get());
        // The thread ends right after its last state and acknowledgement.
        WaitForSignal(g_block.thread.get());
    }
    ClearBlock();
}

void ClearEventMonitor() {
    ClearBlock();
}

bool EventMonitorRunning() {
    return static_cast<bool>(g_block.thread);
}
