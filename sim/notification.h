#pragma once
// Device notifications (a button press, paper placed): the scanner keeps the
// last one for GetLastNotificationData, and each device object subscribed
// with IStiDevice::Subscribe is told the way the service tells it from its
// own process: the notifier sets the subscriber's event through a duplicate
// of its handle, or posts the subscriber's message to its window. The
// subscriber's process runs nothing of the emulator's while it waits.

#include <windows.h>

#include <sti.h>

#include <string>
#include <vector>

#include "sim/escape_driver.h"
#include "sim/sim_session.h"

namespace sim {

constexpr size_t kNotificationDataBytes = 64;

// Stores the notification on the scanner and captures it; the subscribers to
// tell are added to `wake`.
void PostNotification(Session& session, const DeviceConfig& device, const std::string& guidText,
                      const Bytes& data, std::vector<Subscriber>* wake);
// Tells the subscribers (after the session that posted ended); one whose
// process or window is gone is passed over.
void WakeSubscribers(const std::vector<Subscriber>& subscribers);

HRESULT ReadLastNotification(const DeviceLink& link, STINOTIFY* notify);

// One device object's subscription. What the notifier needs is kept in the
// scanner's shared state; the object only knows whether it subscribed.
class Subscription {
public:
    HRESULT Start(const DeviceLink& link, const STISUBSCRIBE& request);
    HRESULT Stop(const DeviceLink& link);
    bool active() const { return active_; }

private:
    bool active_ = false;
};

}  // namespace sim
