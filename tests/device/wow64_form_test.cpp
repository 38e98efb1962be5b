// The WOW64 form of the device routines, called directly on a device the
// transport opened: the 64-bit test process itself uses the native form, so
// these routines only run here. The emulator's driver reads the flat buffers
// the way the contract fixes them.

#include <gtest/gtest.h>

#include <cstring>

#include "device/backend_state.h"
#include "device/backend_vector.h"
#include "device/cdb.h"
#include "device/sti_escape.h"
#include "device/transport.h"
#include "tests/support/emulator_fixture.h"

namespace devicetest {
namespace {

class Wow64FormTest : public EmulatorTest {
protected:
    // The order is fixed: the scenario is installed before the transport starts, and vendor
    // patterns are set before the one device is listed and opened. The capture is cleared last, so
    // each test's CaptureOf("scsi") holds only the commands it issues itself. A failed ASSERT here
    // leaves only this helper, and the test then carries on.
    void Open(sim::DeviceConfig device) {
        Install({device});
        StartTransport();
        UseVendorPatterns();
        std::vector<DeviceRecord> records = List(1);
        ASSERT_FALSE(records.empty());
        ASSERT_EQ(TransportOpen(&records[0]), kOpenOk) << CaptureText();
        ASSERT_NE(Backend().device.get(), nullptr);
        ASSERT_TRUE(sim::control::ClearCapture());
    }

    // Runs the block through the WOW64 routine, locking the device for it.
    uint8_t Execute(ScsiRequestBlock& block) {
        // A fresh zero hold flag for every call. The context carries the opened device, the block,
        // and the protocol kind the backend found at open.
        uint32_t holdFlag = 0;
        ExecuteContext context = {Backend().device.get(), &block, Backend().protocolKind,
                                  &holdFlag};
        return kWow64Backend.executeRequest(context);
    }
};

// Every block is an execute-command block with a sense area of kSenseBytes and a 10-byte CDB. The
// caller fills in the CDB afterwards through CdbOf.
ScsiRequestBlock Block(uint8_t flags, void* data, uint32_t length) {
    ScsiRequestBlock block = {};
    block.command = kSrbExecuteCommand;
    block.flags = flags;
    block.data = data;
    block.dataLength = length;
    block.senseLength = cdb::kSenseBytes;
    block.cdbLength = cdb::kCdb10Bytes;
    return block;
}

// Treats the block's raw CDB bytes as a Cdb10. This fits the cdbLength that Block sets.
cdb::Cdb10& CdbOf(ScsiRequestBlock& block) {
    return *reinterpret_cast<cdb::Cdb10*>(block.cdb);
}

// The page is filled with 0xAA first, so a routine that never wrote the answer back would leave
// bytes that differ from the captured data. The captured length of 28 is sizeof(page).
TEST_F(Wow64FormTest, DataInArrivesFromTheAnswerBlock) {
    Open(Scanner("a"));
    uint8_t page[28];
    memset(page, 0xAA, sizeof(page));
    ScsiRequestBlock block = Block(kSrbDataIn, page, sizeof(page));
    cdb::BuildVendorInformationRead(CdbOf(block), sizeof(page));
    EXPECT_EQ(Execute(block), kSrbComplete) << CaptureText();
    std::vector<sim::CaptureEntry> commands = CaptureOf("scsi");
    ASSERT_EQ(commands.size(), 1u) << CaptureText();
    EXPECT_EQ(commands[0].Field("form"), "wow64");
    EXPECT_EQ(commands[0].Field("dir"), "in");
    EXPECT_EQ(commands[0].Field("len"), "28");
    EXPECT_EQ(sim::Bytes(page, page + sizeof(page)), commands[0].data)
        << "the request's buffer should hold the scanner's answer";
}

TEST_F(Wow64FormTest, DataOutTravelsBehindTheHeader) {
    Open(Scanner("a"));
    // Only the first six bytes are given and the other fourteen are zero. All 20 bytes must still
    // reach the driver behind the header.
    uint8_t map[20] = {0x82, 0x01, 0x80, 0xFF, 0x83, 0x00};
    ScsiRequestBlock block = Block(kSrbDataOut, map, sizeof(map));
    cdb::BuildVendorWrite(CdbOf(block), cdb::kJobMap, 0, sizeof(map));
    EXPECT_EQ(Execute(block), kSrbComplete) << CaptureText();
    std::vector<sim::CaptureEntry> commands = CaptureOf("scsi");
    ASSERT_EQ(commands.size(), 1u) << CaptureText();
    EXPECT_EQ(commands[0].Field("form"), "wow64");
    EXPECT_EQ(commands[0].Field("cdb"), "e100b901000000001400");
    EXPECT_EQ(commands[0].data, sim::Bytes(map, map + sizeof(map)));
}

TEST_F(Wow64FormTest, ACommandWithoutDataCarriesNone) {
    Open(Scanner("a"));
    // Flags of 0 with a null buffer and a length of 0 make a command with no data phase. The
    // driver should record the direction as "none" and the length as 0.
    ScsiRequestBlock block = Block(0, nullptr, 0);
    cdb::BuildWriteRecovery(CdbOf(block));
    EXPECT_EQ(Execute(block), kSrbComplete) << CaptureText();
    std::vector<sim::CaptureEntry> commands = CaptureOf("scsi");
    ASSERT_EQ(commands.size(), 1u) << CaptureText();
    EXPECT_EQ(commands[0].Field("dir"), "none");
    EXPECT_EQ(commands[0].Field("len"), "0");
}

TEST_F(Wow64FormTest, DataInIsCopiedEvenWhenTheEscapeFails) {
    Open(Scanner("a"));
    // The fault makes the first command fail at the driver.
    ASSERT_TRUE(sim::control::SetFault("a", 1, "cdb=e0 fail 0x80004005"));
    uint8_t page[28];
    // The 0xAA fill shows which bytes were overwritten. The loop below expects each of the 28
    // bytes to be 0, which is what the failing answer block's data area holds.
    memset(page, 0xAA, sizeof(page));
    ScsiRequestBlock block = Block(kSrbDataIn, page, sizeof(page));
    cdb::BuildVendorInformationRead(CdbOf(block), sizeof(page));
    EXPECT_EQ(Execute(block), kSrbError);
    for (size_t i = 0; i < sizeof(page); ++i) {
        ASSERT_EQ(page[i], 0) << "byte " << i << " of the answer's data area was not copied";
    }
}

TEST_F(Wow64FormTest, ACheckConditionFetchesSenseThroughTheFlatBlocks) {
    Open(Scanner("a"));
    // The first command ends in a check condition with the sense values 05 1a 00.
    ASSERT_TRUE(sim::control::SetFault("a", 1, "cdb=e1 check 05 1a 00"));
    uint8_t flag[2] = {1, 0};
    ScsiRequestBlock block = Block(kSrbDataOut, flag, sizeof(flag));
    cdb::BuildVendorWrite(CdbOf(block), cdb::kButtonMode, 0, sizeof(flag));
    EXPECT_EQ(Execute(block), kSrbError);
    EXPECT_EQ(block.targetStatus, kTargetCheckCondition);
    // In fixed-format sense data, byte 2 holds the sense key and byte 12 holds the additional
    // sense code. These are the 05 and 1a of the fault.
    EXPECT_EQ(block.sense[2], 0x05);
    EXPECT_EQ(block.sense[12], 0x1A);
    std::vector<sim::CaptureEntry> commands = CaptureOf("scsi");
    // Two commands: the failed write, then the REQUEST SENSE that the WOW64 routine issued itself.
    ASSERT_EQ(commands.size(), 2u) << CaptureText();
    EXPECT_EQ(commands[1].Field("form"), "wow64");
    EXPECT_EQ(commands[1].Field("cdb"), "030000000e00") << "REQUEST SENSE for 14 bytes";
    EXPECT_EQ(commands[1].Field("len"), "14");
}

TEST_F(Wow64FormTest, BusyFromTheDriverCompletesE5WithoutASenseRequest) {
    Open(Scanner("a"));
    ASSERT_TRUE(sim::control::SetFault("a", 1, "cdb=e1 fail 0x80004005 0xE5"));
    uint8_t flag[2] = {1, 0};
    ScsiRequestBlock block = Block(kSrbDataOut, flag, sizeof(flag));
    cdb::BuildVendorWrite(CdbOf(block), cdb::kButtonMode, 0, sizeof(flag));
    // The sense area is filled with 0xAA. Its first and last bytes reading 0 afterwards show the
    // routine cleared it without asking the device.
    memset(block.sense, 0xAA, sizeof(block.sense));
    EXPECT_EQ(Execute(block), kSrbBusy);
    EXPECT_EQ(block.sense[0], 0);
    EXPECT_EQ(block.sense[cdb::kSenseBytes - 1], 0);
    // A single captured command shows that no REQUEST SENSE followed the busy answer.
    EXPECT_EQ(CaptureOf("scsi").size(), 1u) << CaptureText();
}

TEST_F(Wow64FormTest, AFailedSenseRequestLeavesTheTargetStatus) {
    Open(Scanner("a"));
    ASSERT_TRUE(sim::control::SetFault("a", 1, "cdb=e1 fail 0x80004005"));
    // The second command, the REQUEST SENSE, fails as well.
    ASSERT_TRUE(sim::control::SetFault("a", 2, "cdb=03 fail 0x80004005"));
    uint8_t flag[2] = {1, 0};
    ScsiRequestBlock block = Block(kSrbDataOut, flag, sizeof(flag));
    cdb::BuildVendorWrite(CdbOf(block), cdb::kButtonMode, 0, sizeof(flag));
    // 0x5A is only a marker: it must survive a sense request that failed.
    block.targetStatus = 0x5A;
    EXPECT_EQ(Execute(block), kSrbError);
    EXPECT_EQ(block.targetStatus, 0x5A);
}

TEST_F(Wow64FormTest, ALegacyDriverGetsThePackedEscape) {
    sim::DeviceConfig legacy = Scanner("a");
    // Protocol 1 in the device configuration is what the backend reports as kProtocolLegacy.
    legacy.protocol = 1;
    Open(legacy);
    ASSERT_EQ(Backend().protocolKind, sti_escape::kProtocolLegacy);
    uint8_t page[28] = {};
    ScsiRequestBlock block = Block(kSrbDataIn, page, sizeof(page));
    cdb::BuildVendorInformationRead(CdbOf(block), sizeof(page));
    EXPECT_EQ(Execute(block), kSrbComplete) << CaptureText();
    std::vector<sim::CaptureEntry> commands = CaptureOf("scsi");
    ASSERT_EQ(commands.size(), 1u) << CaptureText();
    EXPECT_EQ(commands[0].Field("esc"), "0x0001");
    EXPECT_EQ(commands[0].Field("form"), "wow64");
}

struct QueryCase {
    uint8_t protocol;
    uint8_t eventMode;
    uint8_t connectionClass;
};

TEST_F(Wow64FormTest, QueriesAnswerLikeTheNativeForm) {
    // Each tuple is protocol, event mode and connection class. Together they cover both protocols,
    // both event modes and the three connection classes.
    const QueryCase cases[] = {{2, 2, 1}, {2, 1, 3}, {1, 2, 2}, {1, 1, 1}};
    for (const QueryCase& c : cases) {
        sim::DeviceConfig device = Scanner("a");
        device.protocol = c.protocol;
        device.eventMode = c.eventMode;
        device.connectionClass = c.connectionClass;
        Open(device);
        IStiDevice* open = Backend().device.get();
        uint8_t protocol = 0, eventMode = 0, connectionClass = 0;
        EXPECT_EQ(kWow64Backend.protocolQuery(open, &protocol), kBackendOk);
        EXPECT_EQ(kWow64Backend.eventModeQuery(open, &eventMode), kBackendOk);
        EXPECT_EQ(kWow64Backend.connectionClassQuery(open, &connectionClass), kBackendOk);
        EXPECT_EQ(protocol, c.protocol);
        EXPECT_EQ(eventMode, c.eventMode);
        EXPECT_EQ(connectionClass, c.connectionClass);
        // ESC_CONNECTION_CLASS has one form only.
        for (const sim::CaptureEntry& query : CaptureOf("query")) {
            if (query.Field("esc") != "0x1003") {
                EXPECT_EQ(query.Field("form"), "wow64") << query.Line();
            }
        }
        // The transport is shut down at the end of each pass, so the next Open installs and opens
        // a fresh device.
        TransportShutdown();
    }
}

}  // namespace
}  // namespace devicetest
