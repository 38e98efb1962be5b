// Model identification against emulated scanners: which devices are listed,
// opened and asked, and which model type the first one gives.

#include "scanner/identify_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/transport.h"
#include "scanner/scanner_link.h"
#include "tests/support/emulator_fixture.h"

namespace scannertest {
namespace {

using IdentifyModelTest = devicetest::EmulatorTest;

// Counts by prefix, so a short one such as e0 counts every command with that opcode, and a full
// CDB counts exact matches.
size_t CountCdb(const std::vector<sim::CaptureEntry>& entries, const std::string& hex) {
    size_t count = 0;
    for (const sim::CaptureEntry& entry : entries) {
        count += entry.Field("cdb").compare(0, hex.size(), hex) == 0 ? 1 : 0;
    }
    return count;
}

// The product string alone decides the model type and whether 28 or 24 vendor-page bytes are asked
// for.
struct ModelCase {
    const char* product;
    ModelType model;
    const char* vendorPageCdb;  // 28 or 24 bytes asked for
};

TEST_F(IdentifyModelTest, TheProductIdGivesTheModelType) {
    const ModelCase cases[] = {
        {"Brisko", 11, "e0008300000000001c00"},   {"Brisko 300", 11, "e0008300000000001800"},
        {"Velonix", 21, "e0008300000000001c00"},  {"Velonix2 Duplex", 21, "e0008300000000001800"},
        {"Veloview", 22, "e0008300000000001c00"}, {"VeloviewX", 22, "e0008300000000001800"},
    };
    for (const ModelCase& c : cases) {
        // Each case installs a fresh single-scanner scenario and identifies again.
        Install({Scanner("a", c.product)});
        Identification found = IdentifyModel();
        EXPECT_TRUE(found.answered) << c.product << CaptureText();
        EXPECT_EQ(found.model, c.model) << c.product;
        std::vector<sim::CaptureEntry> reads = CaptureOf("scsi");
        EXPECT_EQ(CountCdb(reads, c.vendorPageCdb), 1u) << c.product << CaptureText();
        // A 19-character prefix of the type 93 read's CDB; each product must get that read exactly
        // once.
        EXPECT_EQ(CountCdb(reads, "2800930000000000200"), 1u) << c.product;
    }
}

TEST_F(IdentifyModelTest, NoScannerGivesModel0WithoutAnyCommand) {
    Install({});
    Identification found = IdentifyModel();
    EXPECT_FALSE(found.answered);
    // With no device the result is model 0, not answered, and no command is sent.
    EXPECT_EQ(found.model, 0);
    EXPECT_TRUE(CaptureOf("scsi").empty()) << CaptureText();
}

TEST_F(IdentifyModelTest, DevicesThatAreNotScannersOfTheFamilyAreNotListed) {
    sim::DeviceConfig printer = Scanner("printer", "Brisko");
    // Device type 2 keeps this device out of the list despite its product, and the unknown product
    // keeps the other out, so neither gets an e0 command.
    printer.deviceType = 2;
    sim::DeviceConfig stranger = Scanner("stranger", "Quillo");
    Install({printer, stranger});
    Identification found = IdentifyModel();
    EXPECT_FALSE(found.answered) << CaptureText();
    EXPECT_EQ(found.model, 0);
    EXPECT_EQ(CountCdb(CaptureOf("scsi"), "e0"), 0u) << CaptureText();
}

TEST_F(IdentifyModelTest, AnExcludedProductIsNeverOpened) {
    Install({Scanner("excluded", "Brisko-E10"), Scanner("b", "Velonix")});
    Identification found = IdentifyModel();
    EXPECT_TRUE(found.answered) << CaptureText();
    EXPECT_EQ(found.model, 21);
    std::vector<sim::CaptureEntry> commands = CaptureOf("scsi", "excluded");
    // The excluded product answers the listing's TEST UNIT READY (opcode 00) once but is never
    // opened or asked with e0.
    EXPECT_EQ(CountCdb(commands, "00"), 1u)
        << "only the listing's TEST UNIT READY" << CaptureText();
    EXPECT_EQ(CountCdb(commands, "e0"), 0u) << CaptureText();
}

TEST_F(IdentifyModelTest, TwoScannersAreBothAskedAndTheFirstStaysOpen) {
    Install({Scanner("a", "Brisko"), Scanner("b", "Velonix")});
    Identification found = IdentifyModel();
    EXPECT_TRUE(found.answered);
    // Both scanners get the vendor page read and b also the type 93 read, yet the model comes from
    // a.
    EXPECT_EQ(found.model, 11) << "the first scanner the transport reports decides";
    EXPECT_EQ(CountCdb(CaptureOf("scsi", "a"), "e0"), 1u) << CaptureText();
    EXPECT_EQ(CountCdb(CaptureOf("scsi", "b"), "e0"), 1u) << CaptureText();
    EXPECT_EQ(CountCdb(CaptureOf("scsi", "b"), "28"), 1u) << CaptureText();

    ASSERT_TRUE(sim::control::ClearCapture());
    uint8_t flag[2] = {1, 0};
    // The shared link keeps a open after identification, so the flag write lands on a alone.
    EXPECT_EQ(TheScannerLink().command.WriteButtonMode(flag), kCommandOk);
    EXPECT_EQ(CaptureOf("scsi", "a").size(), 1u)
        << "the first scanner should be the open one" << CaptureText();
}

TEST_F(IdentifyModelTest, ListedEntriesCarryTheScannersAnswers) {
    sim::DeviceConfig first = Scanner("a", "Brisko");
    first.revision = "2.10";
    Install({first, Scanner("b", "Veloview6")});
    uint32_t availability = 0;
    TransportInit(&availability, kTransportStillImage);
    ScannerList list = {};
    ASSERT_TRUE(ListScanners(&list)) << CaptureText();
    ASSERT_EQ(list.count, 2);
    sim::Scenario scenario;
    ASSERT_TRUE(sim::control::ReadScenario(&scenario));
    // The entries follow the order of the devices in the scenario.
    for (int i = 0; i < 2; ++i) {
        const ScannerListEntry& entry = list.entries[i];
        const sim::DeviceConfig& device = scenario.devices[i];
        EXPECT_STREQ(entry.vendor, "Orlentex");
        // The product is compared padded with spaces to 16 characters.
        std::string product = device.product + std::string(16 - device.product.size(), ' ');
        EXPECT_STREQ(entry.product, product.c_str());
        EXPECT_STREQ(entry.revision, device.revision.c_str());
        sim::Bytes page = sim::DefaultVendorPage(device);
        // The entry keeps only the first 24 bytes of the default vendor page, whichever length the
        // product is asked with.
        page.resize(24);
        EXPECT_EQ(sim::Bytes(entry.vendorInformation, entry.vendorInformation + 24), page);
        EXPECT_EQ(sim::Bytes(entry.dataType93, entry.dataType93 + 32),
                  sim::DefaultDataType93(device));
    }
}

TEST_F(IdentifyModelTest, AScannerThatDoesNotOpenIsSkipped) {
    Install({Scanner("dead", "Veloview"), Scanner("b", "Brisko")});
    // The listing's TEST UNIT READY passes; the open's does not, nor its sense.
    ASSERT_TRUE(sim::control::SetFault("dead", 1, "cdb=00 fail 0x80004005 after=1"));
    ASSERT_TRUE(sim::control::SetFault("dead", 2, "cdb=03 fail 0x80004005"));
    Identification found = IdentifyModel();
    EXPECT_TRUE(found.answered) << CaptureText();
    EXPECT_EQ(found.model, 11);
}

}  // namespace
}  // namespace scannertest
