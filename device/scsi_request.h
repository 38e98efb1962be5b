#pragma once
// The transport's wire formats: the SCSI request block (the ASPI for Win32
// execute-request layout) with its status codes and flags, the device record of
// one found scanner and the two pattern records. Layouts are fixed for the
// 32-bit program; in a 64-bit build the address and handle fields are
// pointer-sized.

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "device/cdb.h"

// Request status (ScsiRequestBlock::status).
constexpr uint8_t kSrbPending = 0x00;
constexpr uint8_t kSrbComplete = 0x01;
constexpr uint8_t kSrbError = 0x04;
constexpr uint8_t kSrbNoDevice = 0x82;
constexpr uint8_t kSrbBusy = 0xE5;

constexpr uint8_t kSrbExecuteCommand = 2;  // command code

// Request flags.
constexpr uint8_t kSrbDataIn = 0x08;
constexpr uint8_t kSrbDataOut = 0x10;
constexpr uint8_t kSrbEventNotify = 0x40;  // signal the completion event

constexpr uint8_t kTargetCheckCondition = 2;  // target status after fetched sense data

constexpr size_t kSrbCdbBytes = 16;
constexpr size_t kSrbSenseBytes = 16;
static_assert(cdb::kSenseBytes <= kSrbSenseBytes, "the sense data asked for fits the sense area");

struct ScsiRequestBlock {
    uint8_t command;                // 0   kSrbExecuteCommand
    uint8_t status;                 // 1   out: request status (read with LoadRequestStatus)
    uint8_t hostAdapter;            // 2
    uint8_t flags;                  // 3   kSrbDataIn, kSrbDataOut, kSrbEventNotify
    uint32_t reserved1;             // 4
    uint8_t target;                 // 8
    uint8_t lun;                    // 9
    uint16_t reserved2;             // 10
    uint32_t dataLength;            // 12
    void* data;                     // 16
    uint8_t senseLength;            // 20
    uint8_t cdbLength;              // 21  6 or 10
    uint8_t hostStatus;             // 22
    uint8_t targetStatus;           // 23  out: kTargetCheckCondition after fetched sense
    HANDLE completionEvent;         // 24  manual-reset event
    uint8_t reserved3[20];          // 28
    uint8_t cdb[kSrbCdbBytes];      // 48
    uint8_t sense[kSrbSenseBytes];  // 64
};
static_assert(offsetof(ScsiRequestBlock, status) == 1, "request block: status");
static_assert(offsetof(ScsiRequestBlock, flags) == 3, "request block: flags");
static_assert(offsetof(ScsiRequestBlock, target) == 8, "request block: target");
static_assert(offsetof(ScsiRequestBlock, dataLength) == 12, "request block: data length");
static_assert(offsetof(ScsiRequestBlock, data) == 16, "request block: data pointer");
#if !defined(_WIN64)
static_assert(offsetof(ScsiRequestBlock, senseLength) == 20, "request block: sense length");
static_assert(offsetof(ScsiRequestBlock, cdbLength) == 21, "request block: CDB length");
static_assert(offsetof(ScsiRequestBlock, targetStatus) == 23, "request block: target status");
static_assert(offsetof(ScsiRequestBlock, completionEvent) == 24, "request block: event");
static_assert(offsetof(ScsiRequestBlock, cdb) == 48, "request block: CDB");
static_assert(offsetof(ScsiRequestBlock, sense) == 64, "request block: sense area");
static_assert(sizeof(ScsiRequestBlock) == 80, "request block is 80 bytes");
#endif

// The status is written on the transport's worker thread while the requester
// may poll it.
inline uint8_t LoadRequestStatus(const ScsiRequestBlock& block) {
    return __atomic_load_n(&block.status, __ATOMIC_ACQUIRE);
}
inline void StoreRequestStatus(ScsiRequestBlock& block, uint8_t status) {
    __atomic_store_n(&block.status, status, __ATOMIC_RELEASE);
}

// One found scanner. Copied whole; every byte not named is zero.
constexpr size_t kDeviceNameUnits = 64;

enum ConnectionKind : uint8_t { kConnectionScsi = 2, kConnectionOther = 3 };

struct DeviceRecord {
    uint8_t inquiry[cdb::kInquiryBytes];  // 0   standard INQUIRY data
    uint8_t connectionKind;               // 96  ConnectionKind
    uint8_t reserved1[2];                 // 97
    uint8_t connectionClass;              // 99  kind 3: 1 to 3 as reported, else 0
    WCHAR deviceName[kDeviceNameUnits];   // 100 still-image internal name, its first 64 units
    uint8_t reserved2[128];               // 228
};
static_assert(offsetof(DeviceRecord, connectionKind) == 96, "device record: connection kind");
static_assert(offsetof(DeviceRecord, connectionClass) == 99, "device record: connection class");
static_assert(offsetof(DeviceRecord, deviceName) == 100, "device record: device name");
static_assert(offsetof(DeviceRecord, reserved2) == 228, "device record: reserved tail");
static_assert(sizeof(DeviceRecord) == 356, "device record is 356 bytes");

// Fields of the INQUIRY data.
constexpr size_t kInquiryDeviceTypeAt = 0;  // low 5 bits: peripheral device type
constexpr uint8_t kInquiryDeviceTypeMask = 0x1F;
constexpr uint8_t kPeripheralScanner = 6;
constexpr size_t kInquiryVendorAt = 8;
constexpr size_t kInquiryVendorBytes = 8;
constexpr size_t kInquiryProductAt = 16;
constexpr size_t kInquiryProductBytes = 16;
constexpr size_t kInquiryRevisionAt = 32;
constexpr size_t kInquiryRevisionBytes = 4;

// Which INQUIRY data counts as a scanner. An empty pattern matches anything;
// 0xFF matches any character in its position.
constexpr uint8_t kPatternAnyChar = 0xFF;

struct InquiryPattern {
    char vendor[kInquiryVendorBytes + 1];    // 0
    char product[kInquiryProductBytes + 1];  // 9
};
static_assert(offsetof(InquiryPattern, product) == 9, "inquiry pattern: product");
static_assert(sizeof(InquiryPattern) == 26, "inquiry pattern is 26 bytes");

// Which still-image devices are asked for their INQUIRY data, by the vendor and
// device descriptions of their device information.
constexpr size_t kVendorDescriptionChars = 32;
constexpr size_t kDeviceDescriptionChars = 64;

struct DescriptionPattern {
    char vendorDescription[kVendorDescriptionChars + 1];  // 0
    char deviceDescription[kDeviceDescriptionChars + 1];  // 33
};
static_assert(offsetof(DescriptionPattern, deviceDescription) == 33, "description pattern");
static_assert(sizeof(DescriptionPattern) == 98, "description pattern is 98 bytes");
