// What the table of scanner models gives: which product ids are this tool's
// scanners, which are never listed and which are asked for the short vendor
// page; the patterns, the identified model type, the launching device's
// model, the model names and the USB paths of the named models.

#include "models/scanner_models.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A space-padded 16-character product id, with the model type its prefix identifies, whether the
// id is kept off the list and whether it is asked for the short vendor page.
struct ProductCase {
    const char* productId;
    ModelType identity;  // 0: not one of the named models
    bool excluded;
    bool shortReply;
};

TEST(ScannerModels, ClassifyProductIdsByTheirPrefixes) {
    // Each bare prefix is paired with suffixed variants, so a row shows which extra characters
    // turn a flag on. Lowercase loses the identity here, and an id naming no model can still ask
    // for the short reply.
    const ProductCase cases[] = {
        {"Brisko          ", 11, false, false}, {"Brisko 200      ", 11, false, true},
        {"Brisko-E10      ", 11, true, false},  {"Velonix         ", 21, false, false},
        {"VelonixQ        ", 21, true, false},  {"Velonix3        ", 21, false, true},
        {"Veloview        ", 22, false, false}, {"Veloview4 Pro   ", 22, false, true},
        {"Veloview3       ", 22, false, false}, {"brisko          ", 0, false, false},
        {"VeloMini        ", 0, false, true},   {"QR-D            ", 0, false, false},
        {"                ", 0, false, false},
    };
    for (const ProductCase& c : cases) {
        const ScannerModel* identity = IdentityOf(c.productId);
        // IdentityOf gives null for an id that names no model, which is counted here as model type
        // 0.
        EXPECT_EQ(identity ? identity->type : 0, c.identity) << c.productId;
        EXPECT_EQ(IsExcludedProduct(c.productId), c.excluded) << c.productId;
        EXPECT_EQ(IsShortReplyProduct(c.productId), c.shortReply) << c.productId;
    }
}

TEST(ScannerModels, PatternsNameTheVendorAndEachNamedModelInTableOrder) {
    const char* const names[] = {"Brisko", "Velonix", "Veloview"};
    // Pattern i is checked against names[i], so both pattern tables must list the named models in
    // this order.
    ASSERT_EQ(kNamedModelCount, 3u);
    for (size_t i = 0; i < kNamedModelCount; ++i) {
        const InquiryPattern& inquiry = kScannerInquiryPatterns[i];
        const DescriptionPattern& description = kScannerDescriptionPatterns[i];
        // Both sides are built with explicit lengths, so the whole fixed-size field is compared,
        // trailing zero bytes included, instead of stopping at the first zero.
        EXPECT_EQ(std::string(inquiry.vendor, sizeof(inquiry.vendor)),
                  std::string("Orlentex\0", sizeof(inquiry.vendor)))
            << "inquiry pattern " << i;
        // The product field must hold the name followed by zero bytes up to the field's size, not
        // spaces.
        EXPECT_EQ(std::string(inquiry.product, sizeof(inquiry.product)),
                  std::string(names[i]).append(sizeof(inquiry.product) - strlen(names[i]), '\0'))
            << "inquiry pattern " << i;
        EXPECT_STREQ(description.vendorDescription, "Orlentex") << "description pattern " << i;
        EXPECT_STREQ(description.deviceDescription, names[i]) << "description pattern " << i;
    }
}

// Unlike IdentityOf, this ignores letter case. An id that only shares the first four letters of
// two names matches neither.
TEST(ScannerModels, IdentificationMapsAProductIdToItsModelTypeWhateverItsCase) {
    const struct {
        const char* productId;
        ModelType model;
    } cases[] = {
        {"Brisko          ", 11}, {"BRISKO 2100     ", 11}, {"velonix2 Duplex ", 21},
        {"Velonix         ", 21}, {"VeloviewX       ", 22}, {"veloVIEW        ", 22},
        {"Velo            ", 0},  {"QR-D            ", 0},  {"                ", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IdentifiedModelType(c.productId), c.model) << c.productId;
    }
}

// Only an exact, case-sensitive match of the whole description selects a model. Vendor-prefixed,
// lowercase, suffixed, shortened and empty descriptions give none.
TEST(ScannerModels, ALaunchingDeviceIsAModelOnlyWhenItsDescriptionIsTheName) {
    const struct {
        const char* description;
        ModelType model;  // 0: none
    } cases[] = {
        {"Brisko", 11}, {"Velonix", 21}, {"Veloview", 22}, {"Brisko 2100", 0},
        {"brisko", 0},  {"Velo", 0},     {"", 0},          {"Orlentex Brisko", 0},
    };
    for (const auto& c : cases) {
        const ScannerModel* model = ModelDescribedAs(c.description);
        EXPECT_EQ(model ? model->type : 0, c.model) << '"' << c.description << '"';
    }
}

TEST(ScannerModels, ScannerCodesNameTheThreeModels) {
    EXPECT_STREQ("Brisko", ScannerModelName(11));
    EXPECT_STREQ("Velonix", ScannerModelName(21));
    EXPECT_STREQ("Veloview", ScannerModelName(22));
    // Every other code tried, neighbours of the three and a negative one included, has no name.
    for (int code : {0, 1, 12, 13, 20, 23, 37, -11}) {
        EXPECT_EQ(nullptr, ScannerModelName(code)) << "scanner code " << code;
    }
}

// A path belongs to a scanner only when it is on the USB bus and carries the vendor id and a
// complete four-digit product id of a named model. Letter case is ignored, and so is anything
// after the product id.
TEST(ScannerModels, UsbPathsOfTheNamedModelsAreScannerPaths) {
    const struct {
        const char* path;
        bool scanner;
    } cases[] = {
        {"\\\\?\\USB#Vid_0B7F&Pid_0011#5&1a2b3c&0&1#{6bdd1fc6-810f-11d0-bec7-08002be2092f}", true},
        {"\\\\?\\usb#vid_0b7f&pid_0021#serial#{6bdd1fc6-810f-11d0-bec7-08002be2092f}", true},
        {"\\\\?\\USB#VID_0B7F&PID_0022", true},
        {"\\\\?\\USB#Vid_0B7F&Pid_0012#serial", false},
        {"\\\\?\\USB#Vid_0B7E&Pid_0011#serial", false},
        {"\\\\?\\SCSI#Vid_0B7F&Pid_0011#serial", false},
        {"\\\\?\\USB#Vid_0B7F&Pid_001", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsScannerUsbPath(c.path), c.scanner) << c.path;
    }
}

}  // namespace
