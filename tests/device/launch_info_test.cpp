// The launch information through the transport, against the emulated
// still-image service: the event number of the launching event and the
// launching device's driver description.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "device/transport.h"
#include "tests/support/emulator_fixture.h"

namespace devicetest {
namespace {

// Fixture over EmulatorTest whose Ask helper reads the launch information once and checks its
// shape; each test installs devices and starts the transport through the fixture before asking.
class LaunchInfoTest : public EmulatorTest {
protected:
    // Asks once, with a buffer full of garbage; the buffer must end.
    EventNumber Ask(std::string* description) {
        // Filling the buffer with 'x' means any terminator found afterwards was written by
        // TransportGetLaunchInfo; strnlen keeps the copy inside the buffer even when that check
        // fails.
        char buffer[kLaunchInfoBytes];
        memset(buffer, 'x', sizeof(buffer));
        EventNumber number = TransportGetLaunchInfo(buffer);
        EXPECT_NE(nullptr, memchr(buffer, '\0', sizeof(buffer))) << "the buffer has no terminator";
        description->assign(buffer, strnlen(buffer, sizeof(buffer)));
        return number;
    }
};

// No SetLaunch call here, so the process has no launching event: the number is kEventNone and the
// description is the literal "error".
TEST_F(LaunchInfoTest, AProcessStartedWithoutAnEventGetsNoneAndError) {
    Install({Scanner("Brisko")});
    StartTransport();
    std::string description;
    EXPECT_EQ(kEventNone, Ask(&description));
    EXPECT_EQ("error", description);
}

struct LaunchCase {
    const char* event;  // as the service hands it over
    EventNumber number;
};

TEST_F(LaunchInfoTest, TheEventAndTheDriverDescriptionOfTheLaunchingDevice) {
    const LaunchCase cases[] = {
        {"Button1", kEventButton1},
        {"{c00eb795-8c6e-11d2-977a-0000f87a926f}", kEventButton1},
        {"Button2LP", kEventButton2Long},
        {"FeederLoaded", kEventFeederLoaded},
        {"StartStopButton", kEventStartStop},
        {"EVTID_SetJob_G00_No00", kEventSetJobNone},
        {"EVTID_ExecUTY_G00_No00", kEventUtility},
        {"EVTID_ExecJob_G01_No03", 1003},
        {"EVTID_SetJob_G10_No10", 2100},
        // Outside the tables: no event, but the description is still found.
        {"{01234567-89AB-CDEF-0123-456789ABCDEF}", kEventNone},
        {"DeviceArrived", kEventNone},
    };
    // The Velonix device comes first in the install list, so getting "Brisko" back shows the
    // description follows the device named in SetLaunch, not the first installed one.
    sim::DeviceConfig other = Scanner("Velonix", "Velonix");
    sim::DeviceConfig brisko = Scanner("Brisko");
    // driverDesc and deviceDescription differ, so the expected "Brisko" is the driver description,
    // not "Brisko 2100".
    brisko.driverDesc = "Brisko";
    brisko.deviceDescription = "Brisko 2100";
    Install({other, brisko});
    StartTransport();
    // Each row sets the launch again on the same running transport; the rows outside the tables
    // still expect "Brisko", so the number and the description are found independently.
    for (const LaunchCase& c : cases) {
        std::string error;
        ASSERT_TRUE(sim::control::SetLaunch("Brisko", c.event, &error)) << error;
        std::string description;
        EXPECT_EQ(c.number, Ask(&description)) << c.event << CaptureText();
        EXPECT_EQ("Brisko", description) << c.event;
    }
}

// With registry false the event number is still derived from "Button3", but the description falls
// back to "error".
TEST_F(LaunchInfoTest, ADeviceWithoutRegistryEntryKeepsTheEventWithError) {
    sim::DeviceConfig device = Scanner("Brisko");
    device.registry = false;
    Install({device});
    StartTransport();
    std::string error;
    ASSERT_TRUE(sim::control::SetLaunch("Brisko", "Button3", &error)) << error;
    std::string description;
    EXPECT_EQ(kEventButton3, Ask(&description));
    EXPECT_EQ("error", description);
}

// StartTransport is never called, so even with a launch set the answer is kEventNone and "error".
TEST_F(LaunchInfoTest, WithoutAStartedBackEndTheAnswerIsNoneAndError) {
    Install({Scanner("Brisko")});
    std::string error;
    ASSERT_TRUE(sim::control::SetLaunch("Brisko", "Button1", &error)) << error;
    std::string description;
    EXPECT_EQ(kEventNone, Ask(&description));
    EXPECT_EQ("error", description);
}

}  // namespace
}  // namespace devicetest
