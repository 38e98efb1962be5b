#pragma once
// Model identification: lists the scanners the transport sees, keeps those
// whose INQUIRY data name one of this tool's products, opens the first one and
// maps its product id to a model type. The scanner found stays open as the
// transport's current device.

#include <cstdint>

#include "device/cdb.h"
#include "device/scsi_request.h"
#include "models/model_types.h"

constexpr size_t kProductIdBytes = kInquiryProductBytes + 1;  // with its terminating zero

struct ScannerListEntry {
    char vendor[kInquiryVendorBytes + 1];
    char product[kProductIdBytes];
    char revision[kInquiryRevisionBytes + 1];
    uint8_t vendorInformation[cdb::kVendorInformationShort];  // the first 24 bytes of the reply
    uint8_t dataType93[cdb::kDataType93Bytes];
    DeviceRecord device;
};

constexpr size_t kScannerListEntries = 16;

struct ScannerList {
    uint8_t count;
    ScannerListEntry entries[kScannerListEntries];
};

// Lists this tool's scanners through the application's scanner link, opening
// and querying each in turn. True when at least one was listed.
bool ListScanners(ScannerList* list);

// Restarts the transport, lists the scanners and opens the first; productId
// receives its 16-byte product id and a terminating zero.
bool OpenFirstScanner(char (&productId)[kProductIdBytes]);

// What an identification found.
struct Identification {
    bool answered = false;  // a scanner was opened, whether or not its model is known
    ModelType model = 0;    // from the first scanner's product id; 0 when none answered or unknown
};

// Opens the first scanner and names its model type.
Identification IdentifyModel();
