#pragma once
// The scanner's side of its command set: what the firmware accepts, the data
// it keeps and the sense data it reports. Written from the device's point of
// view, independently of the program's command builders (device/cdb.h, which
// the emulator does not include), so that a command the program forms wrongly
// meets a scanner that rejects it instead of one that shares the mistake. What
// the emulator shares with the program are the header-only contracts of the
// still-image layer: the escape codes and command block layouts
// (device/sti_escape.h) and the device events and their GUIDs
// (device/launch_events.h).

#include <cstddef>
#include <cstdint>

namespace sim {

// Operation codes (CDB byte 0) and the CDB length each one needs.
constexpr uint8_t kOpTestUnitReady = 0x00;  // 6 bytes, no data
constexpr uint8_t kOpRequestSense = 0x03;   // 6 bytes, data in; byte 4 allocation length
constexpr uint8_t kOpInquiry = 0x12;        // 6 bytes, data in; byte 4 allocation length
constexpr uint8_t kOpWriteRecovery = 0x24;  // 10 bytes, no data
constexpr uint8_t kOpRead10 = 0x28;         // 10 bytes, data in; byte 2 data type
constexpr uint8_t kOpVendorRead = 0xE0;     // 10 bytes, data in; byte 2 page
constexpr uint8_t kOpVendorWrite = 0xE1;    // 10 bytes, data out; byte 2 data code
constexpr size_t kCdb6Bytes = 6;
constexpr size_t kCdb10Bytes = 10;
constexpr size_t kMaxCdbBytes = 16;

// CDB fields.
constexpr size_t kCdb6AllocationAt = 4;
constexpr size_t kDataCodeAt = 2;     // E0h page, E1h data code, READ (10) data type
constexpr size_t kWriteMarkerAt = 3;  // E1h: always kWriteMarker
constexpr uint8_t kWriteMarker = 0x01;
constexpr size_t kPartAt = 5;              // E1h B5h: image part number
constexpr size_t kLength24At = 6;          // E1h, READ (10), 24h: 24-bit big-endian length
constexpr size_t kVendorReadLengthAt = 8;  // E0h: one byte of length
constexpr size_t kInquiryEvpdAt = 1;
constexpr size_t kInquiryPageAt = 2;

inline uint32_t Length24(const uint8_t* cdb) {
    return uint32_t{cdb[kLength24At]} << 16 | uint32_t{cdb[kLength24At + 1]} << 8 |
           cdb[kLength24At + 2];
}

// Vendor read pages and the READ (10) data type.
constexpr uint8_t kPageVendorInformation = 0x83;
constexpr uint8_t kDataType93 = 0x93;
constexpr uint32_t kDataType93Bytes = 32;
constexpr uint8_t kVendorPageMaxBytes = 28;

// Vendor write data codes and the lengths the scanner takes.
constexpr uint8_t kWriteExtraImages = 0xB0;
constexpr uint8_t kWriteImagePart = 0xB5;
constexpr uint8_t kWriteJobMap = 0xB9;
constexpr uint8_t kWriteTextPage = 0xBA;
constexpr uint8_t kWriteButtonMode = 0xBB;
constexpr uint32_t kExtraImagesBytes = 1024;
constexpr uint32_t kJobMapBytes = 20;
constexpr uint32_t kTextPageBytes = 7044;
constexpr uint32_t kButtonModeBytes = 2;
constexpr uint8_t kFirstImagePart = 1;
constexpr uint8_t kLastImagePart = 3;
// The panel's image memory: the largest upload of the family fits (46137
// bytes); anything beyond it is refused.
constexpr uint32_t kImageMemoryBytes = 65536;

// Standard INQUIRY data: 96 bytes, SCSI-2 format.
constexpr size_t kInquiryBytes = 96;
constexpr size_t kInquiryDeviceTypeAt = 0;
constexpr size_t kInquiryVersionAt = 2;
constexpr size_t kInquiryFormatAt = 3;
constexpr size_t kInquiryAdditionalLengthAt = 4;
constexpr size_t kInquiryVendorAt = 8;
constexpr size_t kInquiryVendorBytes = 8;
constexpr size_t kInquiryProductAt = 16;
constexpr size_t kInquiryProductBytes = 16;
constexpr size_t kInquiryRevisionAt = 32;
constexpr size_t kInquiryRevisionBytes = 4;
constexpr uint8_t kInquiryVersionScsi2 = 0x02;
constexpr uint8_t kInquiryFormatScsi2 = 0x02;

// Fixed-format sense data: 18 bytes.
constexpr size_t kSenseBytes = 18;
constexpr size_t kSenseResponseAt = 0;
constexpr size_t kSenseKeyAt = 2;
constexpr size_t kSenseAdditionalLengthAt = 7;
constexpr size_t kSenseAscAt = 12;
constexpr size_t kSenseAscqAt = 13;
constexpr uint8_t kSenseCurrentFixed = 0x70;
constexpr uint8_t kSenseAdditionalLength = kSenseBytes - 8;

constexpr uint8_t kKeyIllegalRequest = 0x05;
constexpr uint8_t kKeyHardwareError = 0x04;

// Additional sense codes the scanner reports (ASC, ASCQ 0).
constexpr uint8_t kAscParameterListLength = 0x1A;
constexpr uint8_t kAscInvalidOpcode = 0x20;
constexpr uint8_t kAscInvalidFieldInCdb = 0x24;
constexpr uint8_t kAscInvalidFieldInParameters = 0x26;
constexpr uint8_t kAscCommandSequence = 0x2C;
constexpr uint8_t kAscInternalTargetFailure = 0x44;

// Job map: ten big-endian words; bits 10 to 14 of each are reserved.
constexpr uint16_t kJobMapReservedBits = 0x7C00;
// Button-mode flag: byte 0 is 0 (touch-free) or 1, byte 1 is 0.
constexpr uint8_t kButtonModeLast = 1;

// SCSI target status.
constexpr uint8_t kTargetCheckCondition = 0x02;

}  // namespace sim
