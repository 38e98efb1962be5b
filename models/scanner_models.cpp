#include "models/scanner_models.h"

#include <cstdio>
#include <cstring>

const IdentityName kIdentityNames[kIdentityNameCount + 1] = {
    {"Brisko", 11, 0x0011},
    {"Velonix", 21, 0x0021},
    {"Veloview", 22, 0x0022},
    {"", 0, 0},
};

const InquiryPattern kScannerInquiryPatterns[kIdentityNameCount] = {
    {"Orlentex", "Brisko"},
    {"Orlentex", "Velonix"},
    {"Orlentex", "Veloview"},
};

const DescriptionPattern kScannerDescriptionPatterns[kIdentityNameCount] = {
    {"Orlentex", "Brisko"},
    {"Orlentex", "Velonix"},
    {"Orlentex", "Veloview"},
};

bool ProductBeginsWith(const char* productId, const char* prefix) {
    size_t length = strlen(prefix);
    return length <= kInquiryProductBytes && strncmp(productId, prefix, length) == 0;
}

const IdentityName* IdentityOf(const char* productId) {
    for (const IdentityName* name = kIdentityNames; name->prefix[0]; ++name) {
        if (ProductBeginsWith(productId, name->prefix)) {
            return name;
        }
    }
    return nullptr;
}

bool IsExcludedProduct(const char* productId) {
    for (const char* prefix : kExcludedProducts) {
        if (ProductBeginsWith(productId, prefix)) {
            return true;
        }
    }
    return false;
}

bool IsShortReplyProduct(const char* productId) {
    for (const char* prefix : kShortReplyProducts) {
        if (ProductBeginsWith(productId, prefix)) {
            return true;
        }
    }
    return false;
}

bool IsScannerUsbPath(const char* devicePath) {
    // "\\?\USB#Vid_" + 4 digits + "&Pid_" + 4 digits
    constexpr size_t kPrefixChars = 25;
    if (strnlen(devicePath, kPrefixChars) < kPrefixChars) {
        return false;
    }
    for (const IdentityName* name = kIdentityNames; name->prefix[0]; ++name) {
        char prefix[kPrefixChars + 1];
        snprintf(prefix, sizeof(prefix), "\\\\?\\USB#Vid_%04X&Pid_%04X", kScannerUsbVendorId,
                 name->usbProductId);
        if (_strnicmp(devicePath, prefix, kPrefixChars) == 0) {
            return true;
        }
    }
    return false;
}
