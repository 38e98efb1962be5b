// The transport in a process whose still-image library cannot be loaded (the
// test runs with sti.dll disabled): the back-end does not start, and the
// transport goes on without it.

#include <gtest/gtest.h>

#include "device/transport.h"
#include "tests/support/emulator_fixture.h"

namespace devicetest {
namespace {

using TransportWithoutStillImage = EmulatorTest;

TEST_F(TransportWithoutStillImage, ReportsTheBackEndUnavailableAndListsNoDevices) {
    Install({Scanner("a")});
    ASSERT_EQ(GetModuleHandleA("sti.dll"), nullptr);
    uint32_t availability = 99;
    EXPECT_EQ(TransportInit(&availability, kTransportStillImage), 0u);
    EXPECT_EQ(availability, 0u);
    ASSERT_EQ(GetModuleHandleA("sti.dll"), nullptr) << "sti.dll should not be loadable here";
    UseVendorPatterns();
    DeviceRecord records[16] = {};
    uint32_t count = 99;
    EXPECT_EQ(TransportEnumerate(&count, records), 0u);
    EXPECT_EQ(count, 0u) << "a back-end that failed to start lists no devices";

    DeviceRecord record = {};
    EXPECT_EQ(TransportOpen(&record), kOpenFailed) << "no still-image instance";
    EXPECT_EQ(TransportLock(), kLockUnavailable);
}

}  // namespace
}  // namespace devicetest
