#include "scanner/identify_model.h"

#include <cstring>

#include "device/transport.h"
#include "models/scanner_models.h"
#include "scanner/scanner_link.h"

namespace {

void CopyField(char* out, const uint8_t* field, size_t width) {
    memcpy(out, field, width);
    out[width] = '\0';
}

void InstallScannerPatterns() {
    const InquiryPattern* inquiry[kNamedModelCount];
    const DescriptionPattern* description[kNamedModelCount];
    for (size_t i = 0; i < kNamedModelCount; ++i) {
        inquiry[i] = &kScannerInquiryPatterns[i];
        description[i] = &kScannerDescriptionPatterns[i];
    }
    TransportSetInquiryPatterns(kNamedModelCount, inquiry);
    TransportSetDescriptionPatterns(kNamedModelCount, description);
}

}  // namespace

bool ListScanners(ScannerList* list) {
    ScannerLink& link = TheScannerLink();
    InstallScannerPatterns();
    memset(link.devices, 0, sizeof(link.devices));
    uint32_t found = 0;
    TransportEnumerate(&found, link.devices);
    list->count = 0;
    for (uint32_t i = 0; i < found && i < kScannerLinkDevices; ++i) {
        const DeviceRecord& device = link.devices[i];
        char product[kProductIdBytes];
        CopyField(product, device.inquiry + kInquiryProductAt, kInquiryProductBytes);
        bool scanner =
            (device.inquiry[kInquiryDeviceTypeAt] & kInquiryDeviceTypeMask) == kPeripheralScanner;
        if (!scanner || !IdentityOf(product) || IsExcludedProduct(product)) {
            continue;
        }
        if (TransportOpen(&device) != kOpenOk) {
            continue;
        }
        ScannerListEntry& entry = list->entries[list->count];
        memset(&entry, 0, sizeof(entry));
        CopyField(entry.vendor, device.inquiry + kInquiryVendorAt, kInquiryVendorBytes);
        memcpy(entry.product, product, sizeof(product));
        CopyField(entry.revision, device.inquiry + kInquiryRevisionAt, kInquiryRevisionBytes);
        entry.device = device;
        // The replies are stored as they come; their results are not looked at.
        uint8_t vendorPage[cdb::kVendorInformationLong] = {};
        link.command.ReadVendorPage(IsShortReplyProduct(product) ? cdb::kVendorInformationShort
                                                                 : cdb::kVendorInformationLong,
                                    vendorPage);
        memcpy(entry.vendorInformation, vendorPage, sizeof(entry.vendorInformation));
        link.command.ReadDataType93(entry.dataType93);
        ++list->count;
    }
    return list->count != 0;
}

bool OpenFirstScanner(char (&productId)[kProductIdBytes]) {
    uint32_t availability = 0;
    TransportInit(&availability, kTransportStillImage);
    ScannerList list;
    if (!ListScanners(&list)) {
        return false;
    }
    if (TransportOpen(&list.entries[0].device) != kOpenOk) {
        return false;
    }
    memcpy(productId, list.entries[0].product, kProductIdBytes);
    return true;
}

Identification IdentifyModel() {
    char productId[kProductIdBytes];
    Identification found;
    if (OpenFirstScanner(productId)) {
        found.answered = true;
        found.model = IdentifiedModelType(productId);
    }
    return found;
}
