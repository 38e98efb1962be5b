// The transport against the scanner emulator: listing, opening, executing,
// holding and stopping, with the emulator's devices and faults.

#include "device/transport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/cdb.h"
#include "frame/owners.h"
#include "frame/step_trace.h"
#include "tests/device/bounded_run.h"
#include "tests/support/emulator_fixture.h"

namespace devicetest {
namespace {

using TransportTest = EmulatorTest;

// Builds an execute-command block with the given direction flag, buffer and length, room for
// kSenseBytes of sense and a ten-byte CDB length; the CDB bytes stay zero for the caller to fill.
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

// E1 00 BB: the button-mode flag, two bytes out.
ScsiRequestBlock ButtonModeWrite(uint8_t (&flag)[2]) {
    // The flag array's size serves both as the block's data length and as the transfer length
    // written into the CDB.
    ScsiRequestBlock block = Block(kSrbDataOut, flag, sizeof(flag));
    cdb::BuildVendorWrite(*reinterpret_cast<cdb::Cdb10*>(block.cdb), cdb::kButtonMode, 0,
                          sizeof(flag));
    return block;
}

// E0 00 83: the vendor information, 28 bytes in.
ScsiRequestBlock VendorRead(uint8_t (&page)[28]) {
    // The 28-byte page size likewise gives both the data length and the CDB's allocation length.
    ScsiRequestBlock block = Block(kSrbDataIn, page, sizeof(page));
    cdb::BuildVendorInformationRead(*reinterpret_cast<cdb::Cdb10*>(block.cdb), sizeof(page));
    return block;
}

// Compares only the leading characters of the captured lowercase-hex CDB, so "e1" matches the
// whole "e100bb01000000000200" entry and "12" any INQUIRY.
bool CdbBeginsWith(const sim::CaptureEntry& entry, const std::string& hex) {
    return entry.Field("cdb").compare(0, hex.size(), hex) == 0;
}

size_t CountCdb(const std::vector<sim::CaptureEntry>& entries, const std::string& hex) {
    size_t count = 0;
    for (const sim::CaptureEntry& entry : entries) {
        count += CdbBeginsWith(entry, hex) ? 1 : 0;
    }
    return count;
}

// Executing with no device opened returns kSrbNoDevice both as the call's result and as the
// block's stored status.
TEST_F(TransportTest, ExecuteBeforeAnyOpenReturns82AtOnce) {
    Install({Scanner("a")});
    StartTransport();
    uint8_t flag[2] = {1, 0};
    ScsiRequestBlock block = ButtonModeWrite(flag);
    EXPECT_EQ(TransportExecute(&block), kSrbNoDevice);
    EXPECT_EQ(LoadRequestStatus(block), kSrbNoDevice);

    // A restart forgets the device opened before it.
    UseVendorPatterns();
    std::vector<DeviceRecord> records = List(1);
    ASSERT_EQ(TransportOpen(&records[0]), kOpenOk);
    // Starting the transport again after a successful open drops that device, so the same block
    // again gets kSrbNoDevice and the capture holds no e1 command.
    StartTransport();
    EXPECT_EQ(TransportExecute(&block), kSrbNoDevice);
    EXPECT_EQ(CountCdb(CaptureOf("scsi"), "e1"), 0u) << CaptureText();
}

// Nine devices match but only eight records come back, in install order (Brisko 1 to Brisko 8);
// the ninth is not even sent an INQUIRY.
TEST_F(TransportTest, NineMatchingDevicesListTheFirstEight) {
    std::vector<sim::DeviceConfig> devices;
    for (int i = 1; i <= 9; ++i) {
        devices.push_back(Scanner("s" + std::to_string(i), "Brisko " + std::to_string(i)));
    }
    Install(devices);
    StartTransport();
    UseVendorPatterns();
    std::vector<DeviceRecord> records = List(8);
    ASSERT_EQ(records.size(), 8u);
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(ProductOf(records[i]), "Brisko " + std::to_string(i + 1));
    }
    EXPECT_EQ(CountCdb(CaptureOf("scsi", "s9"), "12"), 0u)
        << "the ninth device should not even be asked" << CaptureText();
}

// The busy device is refused its lock and the other is offline, so neither is sent an INQUIRY; the
// two remaining records keep their install order.
TEST_F(TransportTest, BusyAndOfflineDevicesAreLeftOut) {
    sim::DeviceConfig busy = Scanner("busy", "Brisko 2");
    busy.lockRefused = 0x80070021;  // locked by another program
    sim::DeviceConfig offline = Scanner("offline", "Brisko 3");
    offline.offline = true;
    Install({Scanner("first", "Brisko 1"), busy, offline, Scanner("last", "Velonix")});
    StartTransport();
    UseVendorPatterns();
    std::vector<DeviceRecord> records = List();
    ASSERT_EQ(records.size(), 2u) << CaptureText();
    EXPECT_EQ(ProductOf(records[0]), "Brisko 1");
    EXPECT_EQ(ProductOf(records[1]), "Velonix");
    EXPECT_EQ(CountCdb(CaptureOf("scsi", "busy"), "12"), 0u) << CaptureText();
    EXPECT_EQ(CountCdb(CaptureOf("scsi", "offline"), "12"), 0u) << CaptureText();
}

// Both description patterns accept the device; it still yields one record, not one per matching
// pattern.
TEST_F(TransportTest, ADeviceMatchingTwoDescriptionPatternsIsListedOnce) {
    Install({Scanner("a")});
    StartTransport();
    static const InquiryPattern inquiry = {"Orlentex", ""};
    static const DescriptionPattern byVendor = {"Orlentex", ""};
    static const DescriptionPattern byModel = {"Orlentex", "Brisko"};
    const InquiryPattern* inquiryTable[] = {&inquiry};
    const DescriptionPattern* descriptionTable[] = {&byVendor, &byModel};
    ASSERT_EQ(TransportSetInquiryPatterns(1, inquiryTable), 0u);
    ASSERT_EQ(TransportSetDescriptionPatterns(2, descriptionTable), 0u);
    EXPECT_EQ(List().size(), 1u) << CaptureText();
}

// Velonix-only tables go in first, then 129 entries are refused by both setters; the Velonix
// tables stay in force, so only Velonix is listed and the Brisko gets no INQUIRY, while 128
// entries are accepted and list both devices.
TEST_F(TransportTest, ThePatternTablesRefuse129EntriesAndKeepTheOldOnes) {
    Install({Scanner("a", "Brisko"), Scanner("b", "Velonix")});
    StartTransport();
    static const InquiryPattern velonix = {"Orlentex", "Velonix"};
    static const DescriptionPattern velonixDescription = {"Orlentex", "Velonix"};
    static const InquiryPattern anyInquiry = {"", ""};
    static const DescriptionPattern anyDescription = {"", ""};
    const InquiryPattern* inquiry[] = {&velonix};
    const DescriptionPattern* description[] = {&velonixDescription};
    ASSERT_EQ(TransportSetInquiryPatterns(1, inquiry), 0u);
    ASSERT_EQ(TransportSetDescriptionPatterns(1, description), 0u);

    std::vector<const InquiryPattern*> manyInquiry(129, &anyInquiry);
    std::vector<const DescriptionPattern*> manyDescription(129, &anyDescription);
    EXPECT_EQ(TransportSetInquiryPatterns(129, manyInquiry.data()), kPatternsRefused);
    EXPECT_EQ(TransportSetDescriptionPatterns(129, manyDescription.data()), kPatternsRefused);

    std::vector<DeviceRecord> records = List();
    ASSERT_EQ(records.size(), 1u) << CaptureText();
    EXPECT_EQ(ProductOf(records[0]), "Velonix");
    EXPECT_EQ(CountCdb(CaptureOf("scsi", "a"), "12"), 0u)
        << "the kept description table should not even ask the Brisko" << CaptureText();

    EXPECT_EQ(TransportSetInquiryPatterns(128, manyInquiry.data()), 0u);
    EXPECT_EQ(TransportSetDescriptionPatterns(128, manyDescription.data()), 0u);
    EXPECT_EQ(List().size(), 2u) << "128 entries are taken";
}

// Traced per device: connectionClass 2 gives kind 3 with class 2; class 7 gives kind 3 with class
// 0; hardwareConfig 2 gives kind 2 with class 0; protocol 1 with class 3 gives kind 3 with class
// 3.
TEST_F(TransportTest, RecordsCarryInquiryConnectionAndDeviceName) {
    sim::DeviceConfig usb = Scanner("usb", "Brisko");
    usb.connectionClass = 2;
    sim::DeviceConfig strange = Scanner("strange", "Velonix");
    strange.connectionClass = 7;
    sim::DeviceConfig scsi = Scanner("scsi", "Veloview");
    scsi.hardwareConfig = 2;
    sim::DeviceConfig legacy = Scanner("legacy", "Brisko 5");
    legacy.protocol = 1;
    legacy.connectionClass = 3;
    Install({usb, strange, scsi, legacy});
    StartTransport();
    UseVendorPatterns();
    std::vector<DeviceRecord> records = List(4);
    ASSERT_EQ(records.size(), 4u);
    struct Expected {
        uint8_t kind;
        uint8_t connectionClass;
    } expected[] = {{3, 2}, {3, 0}, {2, 0}, {3, 3}};
    sim::Scenario scenario;
    ASSERT_TRUE(sim::control::ReadScenario(&scenario));
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].connectionKind, expected[i].kind) << "record " << i;
        EXPECT_EQ(records[i].connectionClass, expected[i].connectionClass) << "record " << i;
        EXPECT_EQ(records[i].inquiry[0] & kInquiryDeviceTypeMask, kPeripheralScanner);
        // Bytes 8 to 15 of standard INQUIRY data hold the vendor identification.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(records[i].inquiry + 8), 8),
                  "Orlentex");
        // wcsnlen stops at kDeviceNameUnits in case the name fills the field without a terminator.
        std::wstring name(records[i].deviceName, wcsnlen(records[i].deviceName, kDeviceNameUnits));
        // Records come back in scenario order, so record i is compared with scenario device i.
        EXPECT_EQ(name, sim::Widen(scenario.devices[i].internalName)) << "record " << i;
    }
}

// The rule makes TEST UNIT READY (cdb 00) answer with a check condition; the open still succeeds
// and later commands complete.
TEST_F(TransportTest, ADeviceAnsweringTestUnitReadyWithCheckConditionStillOpens) {
    Install({Scanner("a")});
    ASSERT_TRUE(sim::control::SetFault("a", 1, "cdb=00 check 02 04 01"));
    StartTransport();
    UseVendorPatterns();
    std::vector<DeviceRecord> records = List(1);
    ASSERT_EQ(TransportOpen(&records[0]), kOpenOk) << CaptureText();
    uint8_t page[28] = {};
    ScsiRequestBlock block = VendorRead(page);
    EXPECT_EQ(Run(block), kSrbComplete) << "the opened device should take commands";
}

TEST_F(TransportTest, ADeviceThatCannotAnswerTestUnitReadyIsNotOpened) {
    Install({Scanner("a")});
    StartTransport();
    UseVendorPatterns();
    std::vector<DeviceRecord> records = List(1);
    // The rules are set after listing, so the listing's TEST UNIT READY is unaffected; at the open
    // both TEST UNIT READY and the REQUEST SENSE after it fail, giving kOpenNoAnswer.
    ASSERT_TRUE(sim::control::SetFault("a", 1, "cdb=00 fail 0x80004005"));
    ASSERT_TRUE(sim::control::SetFault("a", 2, "cdb=03 fail 0x80004005"));
    EXPECT_EQ(TransportOpen(&records[0]), kOpenNoAnswer) << CaptureText();
    uint8_t flag[2] = {1, 0};
    ScsiRequestBlock block = ButtonModeWrite(flag);
    EXPECT_EQ(TransportExecute(&block), kSrbNoDevice) << "no device should be current";
}

TEST_F(TransportTest, ACheckConditionBringsItsSenseData) {
    OpenFirst({Scanner("a")});
    // Sense key 05 and additional sense code 24 land at bytes 2 and 12, the fixed-format sense
    // positions.
    ASSERT_TRUE(sim::control::SetFault("a", 1, "cdb=e1 check 05 24 00"));
    uint8_t flag[2] = {1, 0};
    ScsiRequestBlock block = ButtonModeWrite(flag);
    EXPECT_EQ(Run(block), kSrbError);
    EXPECT_EQ(block.targetStatus, kTargetCheckCondition);
    EXPECT_EQ(block.sense[2], 0x05) << "sense key";
    EXPECT_EQ(block.sense[12], 0x24) << "additional sense code";
}

// The whole command trail from listing to the rejected write: the standard commands use six-byte
// CDBs (twelve hex digits), the vendor write ten bytes, and the check condition pulls 14 bytes of
// sense.
TEST_F(TransportTest, TheStandardCommandsGoOutAsSixByteBlocks) {
    Install({Scanner("a")});
    ASSERT_TRUE(sim::control::SetFault("a", 1, "cdb=e1 check 05 24 00"));
    StartTransport();
    UseVendorPatterns();
    std::vector<DeviceRecord> records = List(1);
    ASSERT_EQ(TransportOpen(&records[0]), kOpenOk) << CaptureText();
    uint8_t flag[2] = {1, 0};
    ScsiRequestBlock block = ButtonModeWrite(flag);
    ASSERT_EQ(Run(block), kSrbError);
    std::vector<std::string> sent;
    for (const sim::CaptureEntry& entry : CaptureOf("scsi")) {
        sent.push_back(entry.Field("cdb") + " " + entry.Field("dir") + " " + entry.Field("len"));
    }
    const std::vector<std::string> expected = {
        "000000000000 none 0",         // TEST UNIT READY while listing
        "120000006000 in 96",          // INQUIRY for the standard data
        "000000000000 none 0",         // TEST UNIT READY at the open
        "e100bb01000000000200 out 2",  // the write the scanner rejects
        "030000000e00 in 14",          // REQUEST SENSE for its sense data
    };
    EXPECT_EQ(sent, expected) << CaptureText();
}

// A failure carrying the extra 0xE5 code maps to kSrbBusy: the first kSenseBytes of sense are
// zeroed, the byte after them keeps its 0xAA, the target status is 0 and no REQUEST SENSE is sent.
TEST_F(TransportTest, ACommandFailingBusyCompletesE5WithAnEmptySenseArea) {
    OpenFirst({Scanner("a")});
    ASSERT_TRUE(sim::control::SetFault("a", 1, "cdb=e1 fail 0x80004005 0xE5"));
    uint8_t flag[2] = {1, 0};
    ScsiRequestBlock block = ButtonModeWrite(flag);
    memset(block.sense, 0xAA, sizeof(block.sense));
    EXPECT_EQ(Run(block), kSrbBusy);
    for (size_t i = 0; i < cdb::kSenseBytes; ++i) {
        EXPECT_EQ(block.sense[i], 0) << "sense byte " << i << " should be cleared";
    }
    EXPECT_EQ(block.sense[cdb::kSenseBytes], 0xAA) << "bytes beyond the sense length stay";
    EXPECT_EQ(block.targetStatus, 0);
    EXPECT_EQ(CountCdb(CaptureOf("scsi"), "03"), 0u) << "no sense request" << CaptureText();
}

// Here the plain failure does lead to exactly one REQUEST SENSE, which fails too; the sense area
// was zeroed before it, but the target status keeps the 0x5A set beforehand.
TEST_F(TransportTest, AFailedCommandWhoseSenseRequestFailsLeavesTheTargetStatus) {
    OpenFirst({Scanner("a")});
    ASSERT_TRUE(sim::control::SetFault("a", 1, "cdb=e1 fail 0x80004005"));
    ASSERT_TRUE(sim::control::SetFault("a", 2, "cdb=03 fail 0x80004005"));
    uint8_t flag[2] = {1, 0};
    ScsiRequestBlock block = ButtonModeWrite(flag);
    block.targetStatus = 0x5A;
    memset(block.sense, 0xAA, sizeof(block.sense));
    EXPECT_EQ(Run(block), kSrbError);
    EXPECT_EQ(block.targetStatus, 0x5A) << "the target status should be left as it was";
    EXPECT_EQ(block.sense[0], 0) << "the sense area is cleared before the sense request";
    EXPECT_EQ(CountCdb(CaptureOf("scsi"), "03"), 1u) << CaptureText();
}

// TransportOpen(nullptr) releases the hold taken by TransportLock, returns kOpenNullRecord and
// leaves the opened device current.
TEST_F(TransportTest, OpenWithNullReturns1ReleasesTheHoldAndKeepsTheDevice) {
    OpenFirst({Scanner("a")});
    EXPECT_EQ(TransportLock(), kLockHeld);
    EXPECT_EQ(CaptureOf("lock").size(), 1u) << CaptureText();
    EXPECT_EQ(TransportOpen(nullptr), kOpenNullRecord);
    EXPECT_EQ(CaptureOf("unlock").size(), 1u) << "the hold should end" << CaptureText();
    uint8_t page[28] = {};
    ScsiRequestBlock block = VendorRead(page);
    EXPECT_EQ(Run(block), kSrbComplete) << "the device should still be current";
}

// Three reads under one hold add no lock of their own: the capture shows a single lock and a
// single unlock.
TEST_F(TransportTest, AHeldDeviceIsNotLockedForEachCommand) {
    OpenFirst({Scanner("a")});
    ASSERT_EQ(TransportLock(), kLockHeld);
    uint8_t page[28] = {};
    for (int i = 0; i < 3; ++i) {
        ScsiRequestBlock block = VendorRead(page);
        EXPECT_EQ(Run(block), kSrbComplete);
    }
    TransportUnlock();
    EXPECT_EQ(CaptureOf("lock").size(), 1u) << CaptureText();
    EXPECT_EQ(CaptureOf("unlock").size(), 1u) << CaptureText();
}

// A device in event mode 1 gets kLockHeld without any lock reaching it.
TEST_F(TransportTest, HoldsAreNoOpsForDevicesOutsideEventMode2) {
    sim::DeviceConfig modeOne = Scanner("one");
    modeOne.eventMode = 1;
    sim::DeviceConfig noAnswer = Scanner("silent");
    OpenFirst({modeOne});
    EXPECT_EQ(TransportLock(), kLockHeld);
    TransportUnlock();
    EXPECT_TRUE(CaptureOf("lock").empty()) << CaptureText();

    // A driver that does not answer the event-mode escape counts as mode 1.
    Install({noAnswer});
    ASSERT_TRUE(sim::control::SetFault("silent", 1, "escape=5 fail 0x80004005"));
    StartTransport();
    UseVendorPatterns();
    std::vector<DeviceRecord> records = List(1);
    ASSERT_EQ(TransportOpen(&records[0]), kOpenOk) << CaptureText();
    // Clearing the capture after the open leaves only what the hold itself sends.
    ASSERT_TRUE(sim::control::ClearCapture());
    EXPECT_EQ(TransportLock(), kLockHeld);
    EXPECT_TRUE(CaptureOf("lock").empty()) << CaptureText();
}

// A refused lock gives kLockRefused; with the rule cleared but the device marked offline the same
// call gives kLockUnavailable.
TEST_F(TransportTest, ARefusedHoldReports3) {
    OpenFirst({Scanner("a")});
    ASSERT_TRUE(sim::control::SetFault("a", 1, "lock fail 0x80070021"));
    EXPECT_EQ(TransportLock(), kLockRefused);
    ASSERT_TRUE(sim::control::SetFault("a", 1, ""));
    ASSERT_TRUE(sim::control::SetDeviceValue("a", "Offline", "1"));
    EXPECT_EQ(TransportLock(), kLockUnavailable);
}

// Another program holds the scanner (as a capture program does while it
// scans): with a short lock wait the hold and a command give up instead of
// waiting for the holder, and each wait that ran out is counted; once the
// holder has let go the hold is taken and nothing more is counted.
TEST_F(TransportTest, AShortLockWaitGivesUpADeviceAnotherProgramHoldsAndCountsIt) {
    OpenFirst({Scanner("a")});
    char exe[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, exe, sizeof(exe));
    std::string helper = exe;
    // The helper executable is looked for in the test executable's own directory.
    helper = helper.substr(0, helper.rfind('\\')) + "\\sim_test_helper.exe";
    // The event is named so the helper process can open it and signal once it holds the device;
    // the test waits up to 20 s for that.
    HandleOwner ready(CreateEventA(nullptr, TRUE, FALSE, "TavrinTransportTestReady"));
    std::string command = "\"" + helper + "\" lock-for 0000 4000 TavrinTransportTestReady";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &started));
    HandleOwner holder(started.hProcess);
    // Only the process handle is kept, to wait for the helper's exit; the thread handle is closed
    // at once.
    CloseHandle(started.hThread);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ready.get(), 20000));

    // The process's wait, back to its 30 s on every path out of the test.
    struct ShortLockWait {
        // The constructor sets the 100 ms wait and the destructor restores 30000 ms, so even an
        // ASSERT leaving the test puts it back.
        ShortLockWait() { TransportSetLockWait(100); }
        ~ShortLockWait() { TransportSetLockWait(30000); }
    } shortWait;
    // The counter is process-wide, so the test checks increments relative to this starting value.
    uint32_t runOut = TransportLockWaitsRunOut();
    // With the helper holding the device, the 100 ms wait runs out: the hold is refused and
    // counted once, then a read gets kSrbBusy and is counted a second time, and the last lock
    // capture records "timeout".
    EXPECT_EQ(TransportLock(), kLockRefused) << CaptureText();
    EXPECT_EQ(runOut + 1, TransportLockWaitsRunOut());
    uint8_t page[28] = {};
    ScsiRequestBlock block = VendorRead(page);
    EXPECT_EQ(Run(block), kSrbBusy) << CaptureText();
    EXPECT_EQ(runOut + 2, TransportLockWaitsRunOut());
    std::vector<sim::CaptureEntry> locks = CaptureOf("lock");
    ASSERT_FALSE(locks.empty());
    EXPECT_EQ("timeout", locks.back().Field("result")) << CaptureText();

    // Once the helper has exited, the hold succeeds and the counter stays two above its start.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(holder.get(), 20000));
    EXPECT_EQ(TransportLock(), kLockHeld) << CaptureText();
    TransportUnlock();
    EXPECT_EQ(runOut + 2, TransportLockWaitsRunOut());
}

TEST_F(TransportTest, ARequestAfterAnExecuteWaitsUntilItCompletes) {
    OpenFirst({Scanner("a")});
    // The 500 ms delay on the vendor read (e0) keeps the execute request in hand after
    // TransportExecute returns.
    ASSERT_TRUE(sim::control::SetFault("a", 1, "cdb=e0 delay 500"));
    uint8_t page[28] = {};
    ScsiRequestBlock block = VendorRead(page);
    ASSERT_EQ(TransportExecute(&block), 0u);
    EXPECT_EQ(LoadRequestStatus(block), kSrbPending) << "the execute request is not waited for";
    // TransportUnlock is the next request, so it waits for the read; by its return the status is
    // kSrbComplete.
    TransportUnlock();
    EXPECT_EQ(LoadRequestStatus(block), kSrbComplete)
        << "the next request should have waited for the slow command";
}

// Every wait of a request, an open's TEST UNIT READY and a command sleeps on
// the other side's signal: a slow scanner makes each of them wait, and a side
// that forgot to signal would leave it waiting for ever.
TEST_F(TransportTest, WaitsForASlowScannerAreWokenBySignalsNotPolls) {
    Install({Scanner("a")});
    // Both the open's TEST UNIT READY and the read are delayed 200 ms, so each one has to be
    // waited for.
    ASSERT_TRUE(sim::control::SetFault("a", 1, "cdb=00 delay 200"));
    ASSERT_TRUE(sim::control::SetFault("a", 2, "cdb=e0 delay 200"));
    StartTransport();
    UseVendorPatterns();
    std::vector<DeviceRecord> records = List(1);
    long long polled = WaitCount(WaitKind::kPolled);
    long long signalled = WaitCount(WaitKind::kSignalled);
    // Starts at ~0u so a run that never reaches TransportOpen cannot pass as kOpenOk.
    uint32_t opened = ~0u;
    uint8_t page[28] = {};
    ScsiRequestBlock block = VendorRead(page);
    // RunsWithin bounds the whole sequence by kSignalBoundMs, so a wait that is never signalled
    // fails the test instead of hanging it.
    bool ended = RunsWithin(kSignalBoundMs, [&] {
        opened = TransportOpen(&records[0]);
        TransportExecute(&block);
        TransportUnlock();
    });
    ASSERT_TRUE(ended) << "a wait was never signalled" << CaptureText();
    EXPECT_EQ(opened, kOpenOk) << CaptureText();
    EXPECT_EQ(LoadRequestStatus(block), kSrbComplete) << "the release did not wait for the read";
    // The open sleeps for its TEST UNIT READY, the release for the read.
    EXPECT_GE(WaitCount(WaitKind::kSignalled), signalled + 2);
    EXPECT_EQ(WaitCount(WaitKind::kPolled), polled);
}

// After TransportShutdown the device selection remains but nothing is open, so a read fails with
// kSrbError rather than kSrbNoDevice; restarting, listing and opening again make reads complete.
TEST_F(TransportTest, AfterShutdownTheNextRequestStartsANewWorker) {
    OpenFirst({Scanner("a")});
    TransportShutdown();
    uint8_t page[28] = {};
    ScsiRequestBlock block = VendorRead(page);
    EXPECT_EQ(Run(block), kSrbError) << "the device selection stays, but no device is open";
    StartTransport();
    UseVendorPatterns();
    std::vector<DeviceRecord> records = List(1);
    ASSERT_EQ(TransportOpen(&records[0]), kOpenOk);
    block = VendorRead(page);
    EXPECT_EQ(Run(block), kSrbComplete);
}

// With protocol 1 both commands are captured in the legacy form: the read as escape 0x1002, the
// write as 0x1001 with its two data bytes; the capture holds just these two entries.
TEST_F(TransportTest, ALegacyDriverGetsTheLegacyEscapesInTheNativeForm) {
    sim::DeviceConfig legacy = Scanner("a");
    legacy.protocol = 1;
    OpenFirst({legacy});
    uint8_t page[28] = {};
    ScsiRequestBlock read = VendorRead(page);
    EXPECT_EQ(Run(read), kSrbComplete);
    uint8_t flag[2] = {1, 0};
    ScsiRequestBlock write = ButtonModeWrite(flag);
    EXPECT_EQ(Run(write), kSrbComplete);
    std::vector<sim::CaptureEntry> commands = CaptureOf("scsi");
    ASSERT_EQ(commands.size(), 2u) << CaptureText();
    EXPECT_EQ(commands[0].Field("form"), "legacy");
    EXPECT_EQ(commands[0].Field("esc"), "0x1002");
    EXPECT_EQ(commands[1].Field("esc"), "0x1001");
    EXPECT_EQ(commands[1].data, (sim::Bytes{1, 0}));
    // A non-zero first byte shows the read's data actually reached the caller's page.
    EXPECT_NE(page[0], 0) << "the vendor page should have arrived";
}

}  // namespace
}  // namespace devicetest
