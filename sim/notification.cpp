#include "sim/notification.h"

#include <algorithm>
#include <cstdint>

#include "sim/event_names.h"

namespace sim {

namespace {

// Handle values are kept sign-extended, as the system extends a 32-bit
// process's handles, so either bitness reads them back.
uint64_t HandleValue(const void* handle) {
    return static_cast<uint64_t>(static_cast<int64_t>(reinterpret_cast<intptr_t>(handle)));
}

HANDLE HandleOf(uint64_t value) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(value));
}

// Sets the subscriber's own event: a duplicate with only the right to set it,
// made from the subscriber's process, as the service holds one.
void SetSubscriberEvent(const Subscriber& subscriber) {
    HandleOwner process(OpenProcess(PROCESS_DUP_HANDLE, FALSE, subscriber.id.process));
    if (!process.get()) {
        return;
    }
    HANDLE duplicate = nullptr;
    if (!DuplicateHandle(process.get(), HandleOf(subscriber.event), GetCurrentProcess(), &duplicate,
                         EVENT_MODIFY_STATE, FALSE, 0)) {
        return;
    }
    HandleOwner event(duplicate);
    SetEvent(event.get());
}

}  // namespace

void PostNotification(Session& session, const DeviceConfig& device, const std::string& guidText,
                      const Bytes& data, std::vector<Subscriber>* wake) {
    DeviceState& state = session.StateOf(device.id);
    state.notificationGuid = guidText;
    state.notificationData = data;
    state.notificationData.resize(kNotificationDataBytes, 0);
    ++state.notifications;
    CaptureEntry entry("notify", device.id);
    entry.Add("event", guidText);
    if (!data.empty()) {
        entry.Add("data", ToHex(data.data(), data.size()));
    }
    entry.Add("subscribers", std::to_string(state.subscribers.size()));
    session.Record(entry);
    wake->insert(wake->end(), state.subscribers.begin(), state.subscribers.end());
}

void WakeSubscribers(const std::vector<Subscriber>& subscribers) {
    for (const Subscriber& subscriber : subscribers) {
        if (subscriber.event) {
            SetSubscriberEvent(subscriber);
        } else if (subscriber.window) {
            PostMessageA(static_cast<HWND>(HandleOf(subscriber.window)), subscriber.message, 0, 0);
        }
    }
}

HRESULT ReadLastNotification(const DeviceLink& link, STINOTIFY* notify) {
    if (!notify) {
        return E_POINTER;
    }
    Session session;
    if (!session.ok()) {
        return E_FAIL;
    }
    const DeviceConfig* device = session.scenario().Find(link.deviceId);
    DeviceState& state = session.StateOf(link.deviceId);
    CaptureEntry entry("read-notification", link.deviceId);
    HRESULT hr = S_OK;
    GUID guid;
    if (!device || !device->plugged || state.plugGeneration != link.plugGeneration) {
        hr = kHrDeviceGone;
        entry.Add("result", "gone");
    } else if (state.notificationGuid.empty() || !ParseGuid(state.notificationGuid, &guid)) {
        hr = STIERR_NOEVENTS;
        entry.Add("result", "none");
    } else {
        notify->dwSize = sizeof(STINOTIFY);
        notify->guidNotificationCode = guid;
        memset(notify->abNotificationData, 0, sizeof(notify->abNotificationData));
        memcpy(notify->abNotificationData, state.notificationData.data(),
               std::min(state.notificationData.size(), sizeof(notify->abNotificationData)));
        entry.Add("result", "good").Add("event", state.notificationGuid);
    }
    if (FAILED(hr)) {
        entry.Add("hr", HexNumber32(static_cast<uint32_t>(hr)));
    }
    session.Record(entry);
    return hr;
}

HRESULT Subscription::Start(const DeviceLink& link, const STISUBSCRIBE& request) {
    if (active()) {
        return STIERR_HANDLEEXISTS;
    }
    bool byEvent = (request.dwFlags & STI_SUBSCRIBE_FLAG_EVENT) != 0;
    bool byWindow = (request.dwFlags & STI_SUBSCRIBE_FLAG_WINDOW) != 0;
    if (request.dwSize != sizeof(STISUBSCRIBE) || byEvent == byWindow ||
        (byEvent && !request.hEvent) || (byWindow && !request.hWndNotify)) {
        return STIERR_INVALID_PARAM;
    }
    Session session;
    if (!session.ok()) {
        return E_FAIL;
    }
    const DeviceConfig* device = session.scenario().Find(link.deviceId);
    DeviceState& state = session.StateOf(link.deviceId);
    if (!device || !device->plugged || state.plugGeneration != link.plugGeneration) {
        return kHrDeviceGone;
    }
    Subscriber subscriber;
    subscriber.id = link.self;
    if (byEvent) {
        subscriber.event = HandleValue(request.hEvent);
    } else {
        subscriber.window = HandleValue(request.hWndNotify);
        subscriber.message = request.uiNotificationMessage;
    }
    state.subscribers.push_back(subscriber);
    active_ = true;
    session.Record(
        CaptureEntry("subscribe", link.deviceId).Add("by", byEvent ? "event" : "window"));
    return S_OK;
}

HRESULT Subscription::Stop(const DeviceLink& link) {
    if (!active_) {
        return STIERR_NOT_INITIALIZED;
    }
    active_ = false;
    Session session;
    if (!session.ok()) {
        return E_FAIL;
    }
    std::vector<Subscriber>& subscribers = session.StateOf(link.deviceId).subscribers;
    subscribers.erase(std::remove_if(subscribers.begin(), subscribers.end(),
                                     [&link](const Subscriber& subscriber) {
                                         return subscriber.id == link.self;
                                     }),
                      subscribers.end());
    session.Record(CaptureEntry("unsubscribe", link.deviceId));
    return S_OK;
}

}  // namespace sim
