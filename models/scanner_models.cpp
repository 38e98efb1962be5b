/*
 * Derives from the table of scanner models the patterns and lookups the rest of the program uses.
 * Two compile-time arrays point at the named rows: one in table order, used for listing, patterns,
 * descriptions and USB paths, and one in turn order, used by identification. The patterns are
 * built from the table-order array, so pattern i and kNamedModels[i] describe the same model.
 * Lookups by model type index the table directly, which the header's check that rows follow model
 * types makes valid.
 */
#include "models/scanner_models.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace {

using NamedModels = std::array<const ScannerModel*, kNamedModelCount>;

constexpr NamedModels NamedInTableOrder() {
    NamedModels named{};
    size_t count = 0;
    for (const ScannerModel& model : kScannerModels) {
        if (model.named()) {
            // count ends exactly at kNamedModelCount, because that constant counts the named rows
            // of this same table.
            named[count++] = &model;
        }
    }
    return named;
}

constexpr NamedModels NamedInTurnOrder() {
    NamedModels named{};
    for (const ScannerModel& model : kScannerModels) {
        if (model.named()) {
            // Each named row goes to slot identifyTurn - 1. The header's check that each turn from
            // 1 to the count is taken once means every slot is filled once.
            named[model.identifyTurn - 1] = &model;
        }
    }
    return named;
}

constexpr NamedModels kNamedModels = NamedInTableOrder();
constexpr NamedModels kIdentificationOrder = NamedInTurnOrder();

template <size_t N>
constexpr void CopyText(char (&field)[N], const char* text) {
    // At most N-1 characters are copied and no terminator is written; the zero-initialised pattern
    // array supplies it, and a longer text is cut.
    for (size_t i = 0; i + 1 < N && text[i]; ++i) {
        field[i] = text[i];
    }
}

constexpr std::array<InquiryPattern, kNamedModelCount> InquiryPatterns() {
    std::array<InquiryPattern, kNamedModelCount> patterns{};
    for (size_t i = 0; i < kNamedModelCount; ++i) {
        CopyText(patterns[i].vendor, kScannerVendor);
        CopyText(patterns[i].product, kNamedModels[i]->name);
    }
    return patterns;
}

constexpr std::array<DescriptionPattern, kNamedModelCount> DescriptionPatterns() {
    std::array<DescriptionPattern, kNamedModelCount> patterns{};
    for (size_t i = 0; i < kNamedModelCount; ++i) {
        CopyText(patterns[i].vendorDescription, kScannerVendor);
        CopyText(patterns[i].deviceDescription, kNamedModels[i]->name);
    }
    return patterns;
}

const ScannerModel* RowOf(ModelType model) {
    // The row index is the type minus 1; for example, type 21 reads row 20.
    return IsKnownModelType(model) ? &kScannerModels[model - kFirstModelType] : nullptr;
}

template <size_t N>
bool BeginsWithAny(const char* productId, const char* const (&prefixes)[N]) {
    for (const char* prefix : prefixes) {
        if (ProductBeginsWith(productId, prefix)) {
            return true;
        }
    }
    return false;
}

}  // namespace

const std::array<InquiryPattern, kNamedModelCount> kScannerInquiryPatterns = InquiryPatterns();
const std::array<DescriptionPattern, kNamedModelCount> kScannerDescriptionPatterns =
    DescriptionPatterns();

PanelClass PanelClassOf(ModelType model) {
    const ScannerModel* row = RowOf(model);
    return row ? row->panel : kPanelNone;
}

const char* ScannerModelName(ModelType model) {
    const ScannerModel* row = RowOf(model);
    return row && row->named() ? row->name : nullptr;
}

bool ProductBeginsWith(const char* productId, const char* prefix) {
    size_t length = strlen(prefix);
    // A prefix longer than the product field can never match, so it is rejected before comparing.
    return length <= kInquiryProductBytes && strncmp(productId, prefix, length) == 0;
}

const ScannerModel* IdentityOf(const char* productId) {
    // The first named model in table order whose name prefixes the id wins.
    for (const ScannerModel* model : kNamedModels) {
        if (ProductBeginsWith(productId, model->name)) {
            return model;
        }
    }
    return nullptr;
}

bool IsExcludedProduct(const char* productId) {
    return BeginsWithAny(productId, kExcludedProducts);
}

bool IsShortReplyProduct(const char* productId) {
    return BeginsWithAny(productId, kShortReplyProducts);
}

ModelType IdentifiedModelType(const char* productId) {
    for (const ScannerModel* model : kIdentificationOrder) {
        // Unlike IdentityOf, this is case-insensitive and runs in turn order, so if several names
        // prefix the id, the earlier turn decides the type.
        if (_strnicmp(productId, model->name, strlen(model->name)) == 0) {
            return model->type;
        }
    }
    return 0;
}

const ScannerModel* ModelDescribedAs(const char* deviceDescription) {
    for (const ScannerModel* model : kNamedModels) {
        // The whole description must equal the name, case-sensitively.
        if (strcmp(deviceDescription, model->name) == 0) {
            return model;
        }
    }
    return nullptr;
}

bool IsScannerUsbPath(const char* devicePath) {
    // "\\?\USB#Vid_" + 4 digits + "&Pid_" + 4 digits
    constexpr size_t kPrefixChars = 25;
    // strnlen stops at 25, so a short path is rejected without scanning further.
    if (strnlen(devicePath, kPrefixChars) < kPrefixChars) {
        return false;
    }
    for (const ScannerModel* model : kNamedModels) {
        char prefix[kPrefixChars + 1];
        // The prefix is rebuilt for each named model as four uppercase hex digits per id, for
        // example product id 0x0021 as 0021; _strnicmp then ignores the path's letter case.
        snprintf(prefix, sizeof(prefix), "\\\\?\\USB#Vid_%04X&Pid_%04X", kScannerUsbVendorId,
                 model->usbProductId);
        if (_strnicmp(devicePath, prefix, kPrefixChars) == 0) {
            return true;
        }
    }
    return false;
}
