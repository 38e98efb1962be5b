// The event monitor against the emulator: while the program holds a device
// in event mode 2, the device's notifications are forwarded to the
// applications its registry entry lists for them, through the still-image
// launcher.

#include "device/event_monitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/transport.h"
#include "frame/step_trace.h"
#include "tests/device/bounded_run.h"
#include "tests/support/emulator_fixture.h"
#include "tools/recorder/recorder_log.h"

namespace devicetest {
namespace {

constexpr char kButton2Guid[] = "{C77AE9C5-8C6E-11D2-977A-0000F87A926F}";
constexpr char kButton2LongGuid[] = "{670B93E6-6746-4664-B70D-9B7D3B45F0CA}";
constexpr DWORD kWaitMs = 15000;

std::string ExecutableFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string folder = path;
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

class EventMonitorTest : public EmulatorTest {
protected:
    void SetUp() override {
        EmulatorTest::SetUp();
        log_ = folder_ + "\\recorder.log";
        // The emulator's reset leaves files of others alone.
        DeleteFileA(log_.c_str());
        ASSERT_TRUE(SetEnvironmentVariableA(recorder::kLogVariable, log_.c_str()));
    }

    // A scanner whose button 2 lists the recorder, registered as "Recorder".
    static sim::DeviceConfig Listing(const std::string& id, uint8_t eventMode = 2) {
        sim::DeviceConfig device = Scanner(id);
        device.eventMode = eventMode;
        device.launchApplications = "";
        device.launchApplicationsFor.emplace_back("Button2", "Recorder");
        return device;
    }

    void InstallWithRecorder(const std::vector<sim::DeviceConfig>& devices) {
        Install(devices);
        std::string error;
        ASSERT_TRUE(sim::control::RegisterApplication(
            "Recorder", "\"" + ExecutableFolder() + "recorder.exe\" --from-monitor", &error))
            << error;
        ASSERT_TRUE(sim::control::ClearCapture());
    }

    // Starts the transport and opens the scanner listed at this index.
    void Open(size_t index) {
        StartTransport();
        UseVendorPatterns();
        std::vector<DeviceRecord> records = List(index + 1);
        ASSERT_GT(records.size(), index);
        ASSERT_EQ(kOpenOk, TransportOpen(&records[index])) << CaptureText();
    }

    void Press(const std::string& device, const std::string& event) {
        std::string error;
        ASSERT_TRUE(sim::control::Press(device, event, sim::Bytes(), &error)) << error;
    }

    // Waits until the capture holds `count` entries of the kind.
    bool WaitForCapture(const std::string& kind, size_t count) {
        for (DWORD waited = 0; waited < kWaitMs; waited += 20) {
            if (CaptureOf(kind).size() >= count) {
                return true;
            }
            Sleep(20);
        }
        return false;
    }

    std::vector<recorder::Start> WaitForRecorder(size_t count) {
        for (DWORD waited = 0; waited < kWaitMs; waited += 20) {
            std::vector<recorder::Start> starts = recorder::ReadLog(log_);
            if (starts.size() >= count) {
                return starts;
            }
            Sleep(20);
        }
        return recorder::ReadLog(log_);
    }

    // Presses and lets the monitor finish with the notification: it has read
    // it, and stopping the monitor waits for the notification in hand.
    void PressAndSettle(const std::string& device, const std::string& event) {
        Press(device, event);
        ASSERT_TRUE(WaitForCapture("read-notification", 1))
            << "the monitor never read the notification" << CaptureText();
        TransportShutdown();
    }

    std::string log_;
};

TEST_F(EventMonitorTest, ADeviceInEventModeOneGetsNoMonitor) {
    InstallWithRecorder({Listing("Brisko", 1)});
    Open(0);
    EXPECT_FALSE(EventMonitorRunning());
    EXPECT_TRUE(CaptureOf("subscribe").empty()) << CaptureText();
    // Nobody intercepts the press: the service starts the application itself.
    Press("Brisko", "Button2");
    std::vector<sim::CaptureEntry> launches = CaptureOf("launch");
    ASSERT_EQ(1u, launches.size()) << CaptureText();
    EXPECT_EQ("press", launches[0].Field("by"));
    EXPECT_TRUE(CaptureOf("read-notification").empty()) << CaptureText();
}

TEST_F(EventMonitorTest, Button2StartsTheApplicationsListedUnderItsKeyThroughTheLauncher) {
    InstallWithRecorder({Listing("Brisko")});
    Open(0);
    EXPECT_TRUE(EventMonitorRunning());
    ASSERT_EQ(1u, CaptureOf("subscribe").size())
        << "the monitor did not subscribe" << CaptureText();

    Press("Brisko", "Button2");
    ASSERT_TRUE(WaitForCapture("start", 1)) << "nothing was started" << CaptureText();
    std::vector<sim::CaptureEntry> launches = CaptureOf("launch");
    ASSERT_EQ(1u, launches.size()) << CaptureText();
    EXPECT_EQ("call", launches[0].Field("by")) << "not handed to the launcher";
    EXPECT_EQ("-", launches[0].Field("app")) << "an application was named";
    EXPECT_EQ(kButton2Guid, launches[0].Field("event"));
    EXPECT_EQ("Recorder", CaptureOf("start")[0].Field("app"));

    std::vector<recorder::Start> starts = WaitForRecorder(1);
    ASSERT_EQ(1u, starts.size()) << "the recorder did not run";
    EXPECT_EQ(std::string("--from-monitor /StiDevice:{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000 "
                          "/StiEvent:") +
                  kButton2Guid,
              starts[0].arguments);
}

TEST_F(EventMonitorTest, ALongPressIsLookedUpUnderItsOwnKey) {
    sim::DeviceConfig device = Listing("Brisko");
    device.launchApplicationsFor.emplace_back("Button2LP", "Recorder");
    InstallWithRecorder({device});
    Open(0);
    Press("Brisko", "Button2LP");
    ASSERT_TRUE(WaitForCapture("start", 1)) << "nothing was started" << CaptureText();
    EXPECT_EQ(kButton2LongGuid, CaptureOf("launch")[0].Field("event"));
}

TEST_F(EventMonitorTest, ALongPressWithoutApplicationsUnderItsKeyStartsNothing) {
    // Button 2 lists the recorder, its long press nothing.
    InstallWithRecorder({Listing("Brisko")});
    Open(0);
    PressAndSettle("Brisko", "Button2LP");
    EXPECT_TRUE(CaptureOf("launch").empty()) << CaptureText();
}

struct SilentCase {
    const char* what;
    const char* event;
    const char* disableNotifications;  // "" leaves the value out
};

TEST_F(EventMonitorTest, NothingIsStartedForDisabledDevicesOrEventsWithoutKeys) {
    const SilentCase cases[] = {
        {"notifications disabled", "Button2", "1"},
        {"device arrival", "DeviceArrived", ""},
        {"a job event, which has no key", "EVTID_ExecJob_G01_No01", ""},
        {"an event outside the tables", "{01234567-89AB-CDEF-0123-456789ABCDEF}", ""},
    };
    for (const SilentCase& c : cases) {
        sim::DeviceConfig device = Listing("Brisko");
        device.launchApplications = "Recorder";
        device.disableNotifications = c.disableNotifications;
        InstallWithRecorder({device});
        Open(0);
        PressAndSettle("Brisko", c.event);
        EXPECT_TRUE(CaptureOf("launch").empty()) << c.what << CaptureText();
    }
}

TEST_F(EventMonitorTest, OpeningASecondDeviceStopsTheFirstMonitorFirst) {
    sim::DeviceConfig first = Listing("Brisko");
    sim::DeviceConfig second = Listing("Velonix");
    InstallWithRecorder({first, second});
    Open(0);
    std::vector<DeviceRecord> records = List(2);
    ASSERT_EQ(2u, records.size());
    ASSERT_TRUE(sim::control::ClearCapture());
    ASSERT_EQ(kOpenOk, TransportOpen(&records[1])) << CaptureText();

    std::vector<sim::CaptureEntry> entries;
    ASSERT_TRUE(sim::control::ReadCapture(&entries, false));
    auto position = [&entries](const std::string& kind, const std::string& device) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].kind == kind && entries[i].device == device) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    int unsubscribed = position("unsubscribe", "Brisko");
    int closed = position("close", "Brisko");
    int subscribed = position("subscribe", "Velonix");
    ASSERT_GE(unsubscribed, 0) << "the first monitor was not stopped" << CaptureText();
    EXPECT_LT(unsubscribed, closed) << "the device was released under its monitor" << CaptureText();
    EXPECT_LT(closed, subscribed) << CaptureText();

    // The first device's press goes to the service now, the second's to the monitor.
    Press("Brisko", "Button2");
    Press("Velonix", "Button2");
    ASSERT_TRUE(WaitForCapture("launch", 2)) << CaptureText();
    std::vector<sim::CaptureEntry> launches = CaptureOf("launch");
    EXPECT_EQ("press", launches[0].Field("by"));
    EXPECT_EQ("Brisko", launches[0].device);
    EXPECT_EQ("call", launches[1].Field("by"));
    EXPECT_EQ("Velonix", launches[1].device);
}

TEST_F(EventMonitorTest, StoppingTheTransportEndsTheMonitor) {
    InstallWithRecorder({Listing("Brisko")});
    Open(0);
    ASSERT_TRUE(EventMonitorRunning());
    TransportShutdown();
    EXPECT_FALSE(EventMonitorRunning());
    EXPECT_EQ(1u, CaptureOf("unsubscribe").size()) << CaptureText();
}

// A press comes in and the device is released at once, again and again: the
// monitor finishes the notification in hand (read, looked up, passed on)
// before the device stops notifying it, and nothing hangs or is lost.
TEST_F(EventMonitorTest, AStopWhileANotificationIsHandledFinishesItFirst) {
    InstallWithRecorder({Listing("Brisko")});
    constexpr int kRounds = 40;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Open(0);
        ASSERT_TRUE(sim::control::ClearCapture());
        Press("Brisko", "Button2");
        long long polled = WaitCount(WaitKind::kPolled);
        // The stop sleeps until the monitor is back to waiting and has
        // ended; a monitor that forgot to signal would hold it for ever.
        ASSERT_TRUE(RunsWithin(kSignalBoundMs, [] { TransportShutdown(); }))
            << "the stop was never woken" << CaptureText();
        ASSERT_FALSE(EventMonitorRunning());
        EXPECT_EQ(WaitCount(WaitKind::kPolled), polled);

        std::vector<sim::CaptureEntry> entries;
        ASSERT_TRUE(sim::control::ReadCapture(&entries, false));
        bool unsubscribed = false;
        bool inHand = false;
        for (const sim::CaptureEntry& entry : entries) {
            if (entry.kind == "unsubscribe") {
                EXPECT_FALSE(inHand)
                    << "unsubscribed before the notification was passed on" << CaptureText();
                unsubscribed = true;
            } else if (entry.kind == "read-notification") {
                EXPECT_FALSE(unsubscribed) << "read after the unsubscription" << CaptureText();
                inHand = true;
            } else if (entry.kind == "launch") {
                inHand = false;
            }
        }
        EXPECT_TRUE(unsubscribed) << CaptureText();
    }
}

}  // namespace
}  // namespace devicetest
