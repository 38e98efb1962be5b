// The scanner command set against the emulated scanner: every command's CDB,
// direction, length and data as the scanner received them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/transport.h"
#include "scanner/scanner_command.h"
#include "tests/support/emulator_fixture.h"

namespace scannertest {
namespace {

class CommandSetTest : public devicetest::EmulatorTest {
protected:
    void SetUp() override {
        EmulatorTest::SetUp();
        OpenFirst({Scanner("a")});
    }
};

// Byte i is seed + 7i kept to 8 bits, so the buffers differ and a buffer sent with the wrong
// command fails the data check.
sim::Bytes Pattern(size_t size, uint8_t seed) {
    sim::Bytes data(size);
    for (size_t i = 0; i < size; ++i) {
        data[i] = static_cast<uint8_t>(seed + i * 7);
    }
    return data;
}

// One row per command in the order sent; direction is the capture's dir field: in, out or none.
struct Sent {
    const char* command;
    std::string cdb;
    const char* direction;
    size_t length;
    sim::Bytes data;  // what went out, or what came in
};

TEST_F(CommandSetTest, TheEightCommandsReachTheScannerByteForByte) {
    ScannerCommand command;
    uint8_t longPage[28] = {}, shortPage[24] = {}, type93[32] = {};
    sim::Bytes part1 = Pattern(4864, 1), part2 = Pattern(14080, 2), part3 = Pattern(14336, 3);
    sim::Bytes extra = Pattern(1024, 4), text = Pattern(7044, 5);
    sim::Bytes jobMap = {0x82, 0x01, 0, 0, 0x80, 0xFF}, buttonMode = {1, 0};
    // Zero-padded to the 20 bytes that WriteJobMap sends.
    jobMap.resize(20);

    EXPECT_EQ(command.ReadVendorPage(28, longPage), kCommandOk);
    EXPECT_EQ(command.ReadVendorPage(24, shortPage), kCommandOk);
    EXPECT_EQ(command.ReadDataType93(type93), kCommandOk);
    EXPECT_EQ(command.WriteLcdImagePart(1, part1.data(), 4864), kCommandOk);
    EXPECT_EQ(command.WriteLcdImagePart(2, part2.data(), 14080), kCommandOk);
    EXPECT_EQ(command.WriteLcdImagePart(3, part3.data(), 14336), kCommandOk);
    // Neither call's return value is checked here; the loop below still demands a good result from
    // the scanner for every command.
    command.WriteLcdExtraImages(extra.data());
    command.WriteJobMap(jobMap.data());
    EXPECT_EQ(command.WriteButtonMode(buttonMode.data()), kCommandOk);
    EXPECT_EQ(command.WriteLcdTextPage(text.data()), kCommandOk);
    EXPECT_EQ(command.SendWriteRecovery(), kCommandOk);

    // The CDBs keep a 24-bit length in bytes 6 to 8 (0x00001c = 28, 0x001300 = 4864, 0x001b84 =
    // 7044), and the LCD writes carry the part in byte 5, 0 where there is no part.
    const Sent expected[] = {
        {"ReadVendorPage 28", "e0008300000000001c00", "in", 28,
         sim::Bytes(longPage, longPage + 28)},
        {"ReadVendorPage 24", "e0008300000000001800", "in", 24,
         sim::Bytes(shortPage, shortPage + 24)},
        {"ReadDataType93", "28009300000000002000", "in", 32, sim::Bytes(type93, type93 + 32)},
        {"WriteLcdImagePart 1", "e100b501000100130000", "out", 4864, part1},
        {"WriteLcdImagePart 2", "e100b501000200370000", "out", 14080, part2},
        {"WriteLcdImagePart 3", "e100b501000300380000", "out", 14336, part3},
        {"WriteLcdExtraImages", "e100b001000000040000", "out", 1024, extra},
        {"WriteJobMap", "e100b901000000001400", "out", 20, jobMap},
        {"WriteButtonMode", "e100bb01000000000200", "out", 2, buttonMode},
        {"WriteLcdTextPage", "e100ba010000001b8400", "out", 7044, text},
        {"SendWriteRecovery", "24000000000000000000", "none", 0, sim::Bytes()},
    };
    std::vector<sim::CaptureEntry> commands = CaptureOf("scsi");
    ASSERT_EQ(commands.size(), sizeof(expected) / sizeof(expected[0])) << CaptureText();
    for (size_t i = 0; i < commands.size(); ++i) {
        const Sent& sent = expected[i];
        EXPECT_EQ(commands[i].Field("cdb"), sent.cdb) << sent.command;
        EXPECT_EQ(commands[i].Field("dir"), sent.direction) << sent.command;
        EXPECT_EQ(commands[i].Field("len"), std::to_string(sent.length)) << sent.command;
        EXPECT_EQ(commands[i].Field("result"), "good") << sent.command;
        // For the reads this compares what the scanner sent with what arrived in the caller's
        // buffer.
        EXPECT_EQ(commands[i].data, sent.data) << sent.command;
    }
    EXPECT_NE(longPage[0], 0) << "the vendor page should have arrived";
}

TEST_F(CommandSetTest, ACheckConditionGivesResult204) {
    ASSERT_TRUE(sim::control::SetFault("a", 1, "cdb=e100bb check 05 26 00"));
    ScannerCommand command;
    uint8_t flag[2] = {1, 0};
    // In fixed-format sense data byte 12 is the additional sense code, which the fault sets to
    // 0x26, and the block keeps it after the call.
    EXPECT_EQ(command.WriteButtonMode(flag), 0x204u) << CaptureText();
    EXPECT_EQ(command.block().sense[12], 0x26) << "the sense data is left in the block";
}

TEST_F(CommandSetTest, AnImagePartOutOfSequenceIsRefusedByTheScanner) {
    ScannerCommand command;
    sim::Bytes part = Pattern(14080, 9);
    // The emulated scanner checks the part order itself; a write recovery afterwards is accepted
    // as usual.
    EXPECT_EQ(command.WriteLcdImagePart(2, part.data(), 14080), 0x204u)
        << "part 2 without part 1 should end in CHECK CONDITION";
    EXPECT_EQ(command.SendWriteRecovery(), kCommandOk);
}

}  // namespace
}  // namespace scannertest
