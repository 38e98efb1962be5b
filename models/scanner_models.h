#pragma once
// The table of scanner models: every model type with its panel class and, for
// the models this tool recognises by name, the product name and USB product
// id. Beside it, the products that are never listed and those that answer the
// short vendor page. The INQUIRY and still-image patterns, the identification,
// the USB paths watched for and the name handed to launched programs are all
// read from this table.

#include <array>
#include <cstddef>
#include <cstdint>

#include "device/scsi_request.h"
#include "models/model_types.h"

struct ScannerModel {
    ModelType type;
    PanelClass panel;
    const char* name = "";      // product-name prefix; "" when the model is not recognised by name
    uint16_t usbProductId = 0;  // of its USB device, for the named models
    int identifyTurn = 0;       // named models: the place, from 1, at which identification tries it

    constexpr bool named() const { return name[0] != '\0'; }
};

// The family's INQUIRY vendor and still-image vendor description, and the USB
// vendor identifier its scanners share.
constexpr char kScannerVendor[] = "Orlentex";
constexpr uint16_t kScannerUsbVendorId = 0x0B7F;

// One row per model type, kFirstModelType to kLastModelType in order.
inline constexpr ScannerModel kScannerModels[] = {
    {1, kPanelNoPushButtons},
    {2, kPanelNoPushStart},
    {3, kPanelNoPushButtons},
    {4, kPanelNoPushStart},
    {5, kPanelNoPushStart},
    {6, kPanelNoPushStart},
    {7, kPanelNoPushStart},
    {8, kPanelNoPushStart},
    {9, kPanelNoPushStart},
    {10, kPanelNoPushStart},
    {kModelWidePanel, kPanelImages128, "Brisko", 0x0011, 3},
    {12, kPanelNoPushStart},
    {kModelSmallPanel, kPanelImages104},
    {kModelSmallPanelAlt, kPanelImages104},
    {15, kPanelDrawnOnly},
    {16, kPanelDrawnOnly},
    {17, kPanelDrawnOnly},
    {18, kPanelDrawnOnly},
    {19, kPanelDrawnOnly},
    {kModelDogEarPanel, kPanelImages104},
    {21, kPanelDrawnOnly, "Velonix", 0x0021, 1},
    {22, kPanelDrawnOnly, "Veloview", 0x0022, 2},
    {23, kPanelNoPushStart},
    {24, kPanelNoPushStart},
    {25, kPanelNoPushStart},
    {26, kPanelNoPushStart},
    {27, kPanelNoPushStart},
    {28, kPanelText},
    {29, kPanelText},
    {30, kPanelText},
    {31, kPanelText},
    {32, kPanelText},
    {33, kPanelDrawnOnly},
    {34, kPanelDrawnOnly},
    {35, kPanelDrawnOnly},
    {36, kPanelDrawnOnly},
    {37, kPanelDrawnOnly},
};

// Product-id prefixes of devices that are never listed.
inline constexpr const char* kExcludedProducts[] = {"Brisko-E", "VelonixQ"};

// Product-id prefixes of devices asked for the 24-byte vendor page: 17 of 8
// characters, then 5 of 9.
inline constexpr const char* kShortReplyProducts[] = {
    "Brisko 1",  "Brisko 2",  "Brisko 3",  "Brisko 5",  "Brisko 7", "BriskoLt",
    "BriskoMx",  "BriskoPr",  "Velonix1",  "Velonix2",  "Velonix3", "Velonix5",
    "VelonixC",  "VelonixS",  "VeloMini",  "VeloDesk",  "VeloFlex", "Veloview2",
    "Veloview4", "Veloview6", "VeloviewS", "VeloviewX",
};

namespace scanner_models_check {
constexpr size_t Length(const char* text) {
    size_t length = 0;
    while (text[length]) {
        ++length;
    }
    return length;
}
constexpr bool AllOfLength(const char* const* names, size_t first, size_t count, size_t length) {
    for (size_t i = first; i < first + count; ++i) {
        if (Length(names[i]) != length) {
            return false;
        }
    }
    return true;
}
constexpr bool RowsFollowModelTypes() {
    ModelType expected = kFirstModelType;
    for (const ScannerModel& model : kScannerModels) {
        if (model.type != expected++) {
            return false;
        }
    }
    return expected == kLastModelType + 1;
}
constexpr size_t NamedCount() {
    size_t count = 0;
    for (const ScannerModel& model : kScannerModels) {
        count += model.named() ? 1 : 0;
    }
    return count;
}
// Named models fit a product id and have a USB product id and a turn; the
// others have neither. Each turn from 1 to the count is taken once.
constexpr bool NamedRowsComplete() {
    const int named = static_cast<int>(NamedCount());
    for (const ScannerModel& model : kScannerModels) {
        bool complete = Length(model.name) <= kInquiryProductBytes && model.usbProductId != 0 &&
                        model.identifyTurn >= 1 && model.identifyTurn <= named;
        bool blank = model.usbProductId == 0 && model.identifyTurn == 0;
        if (model.named() ? !complete : !blank) {
            return false;
        }
    }
    for (int turn = 1; turn <= named; ++turn) {
        int taken = 0;
        for (const ScannerModel& model : kScannerModels) {
            taken += model.identifyTurn == turn ? 1 : 0;
        }
        if (taken != 1) {
            return false;
        }
    }
    return true;
}
}  // namespace scanner_models_check

static_assert(scanner_models_check::RowsFollowModelTypes(),
              "one row per model type, 1 to 37 in order");
static_assert(scanner_models_check::NamedRowsComplete(),
              "named models: a name of at most 16 characters, a USB product id, a turn of its own");
static_assert(sizeof(kExcludedProducts) / sizeof(kExcludedProducts[0]) == 2 &&
                  scanner_models_check::AllOfLength(kExcludedProducts, 0, 2, 8),
              "two excluded product prefixes of 8 characters");
static_assert(sizeof(kShortReplyProducts) / sizeof(kShortReplyProducts[0]) == 22 &&
                  scanner_models_check::AllOfLength(kShortReplyProducts, 0, 17, 8) &&
                  scanner_models_check::AllOfLength(kShortReplyProducts, 17, 5, 9),
              "17 short-reply prefixes of 8 characters, then 5 of 9");

constexpr size_t kNamedModelCount = scanner_models_check::NamedCount();

// One inquiry and one description pattern per named model, in the table's
// order: the family's vendor with the name as product and as device
// description.
extern const std::array<InquiryPattern, kNamedModelCount> kScannerInquiryPatterns;
extern const std::array<DescriptionPattern, kNamedModelCount> kScannerDescriptionPatterns;

// Does the product id begin with prefix? Case-sensitive, over the prefix's
// length; the product id is read for at most 16 characters.
bool ProductBeginsWith(const char* productId, const char* prefix);

// The named model whose name the product id begins with (as ProductBeginsWith),
// or null: the test for listing a device.
const ScannerModel* IdentityOf(const char* productId);
bool IsExcludedProduct(const char* productId);
bool IsShortReplyProduct(const char* productId);

// The model type identification gives a listed product id: the names are
// tried in their turns, each case-insensitively over its length; 0 when none
// matches.
ModelType IdentifiedModelType(const char* productId);

// The named model a launching device's description names exactly, or null.
const ScannerModel* ModelDescribedAs(const char* deviceDescription);

// The name of a named model type, which launched programs are given; nullptr
// for any other type.
const char* ScannerModelName(ModelType model);

// Does a device interface path begin with "\\?\USB#Vid_vvvv&Pid_pppp" of one
// of the named models? Case-insensitive, over those 25 characters.
bool IsScannerUsbPath(const char* devicePath);
