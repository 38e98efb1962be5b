#pragma once
// Product configuration of the scanner family: which INQUIRY and still-image
// names make a device one of this tool's scanners, which products are never
// listed, and which answer the short vendor page.

#include <cstddef>
#include <cstdint>

#include "device/scsi_request.h"
#include "models/model_types.h"

// A product-name prefix, the model type it identifies and the product
// identifier of its USB device.
struct IdentityName {
    const char* prefix;
    ModelType model;
    uint16_t usbProductId;
};

// The USB vendor identifier the family's scanners share.
constexpr uint16_t kScannerUsbVendorId = 0x0B7F;

constexpr size_t kIdentityNameCount = 3;
// "Brisko", "Velonix", "Veloview", then an empty name that ends the table.
extern const IdentityName kIdentityNames[kIdentityNameCount + 1];

// One inquiry and one description pattern per identity name, in its order:
// vendor "Orlentex" with the name as product and as device description.
extern const InquiryPattern kScannerInquiryPatterns[kIdentityNameCount];
extern const DescriptionPattern kScannerDescriptionPatterns[kIdentityNameCount];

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
}  // namespace scanner_models_check

static_assert(sizeof(kExcludedProducts) / sizeof(kExcludedProducts[0]) == 2 &&
                  scanner_models_check::AllOfLength(kExcludedProducts, 0, 2, 8),
              "two excluded product prefixes of 8 characters");
static_assert(sizeof(kShortReplyProducts) / sizeof(kShortReplyProducts[0]) == 22 &&
                  scanner_models_check::AllOfLength(kShortReplyProducts, 0, 17, 8) &&
                  scanner_models_check::AllOfLength(kShortReplyProducts, 17, 5, 9),
              "17 short-reply prefixes of 8 characters, then 5 of 9");

// Does the product id begin with prefix? Case-sensitive, over the prefix's
// length; the product id is read for at most 16 characters.
bool ProductBeginsWith(const char* productId, const char* prefix);

// The identity name the product id begins with, or null.
const IdentityName* IdentityOf(const char* productId);
bool IsExcludedProduct(const char* productId);
bool IsShortReplyProduct(const char* productId);

// Does a device interface path begin with "\\?\USB#Vid_vvvv&Pid_pppp" of one
// of the identity names' scanners? Case-insensitive, over those 25
// characters.
bool IsScannerUsbPath(const char* devicePath);
