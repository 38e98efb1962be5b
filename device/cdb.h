#pragma once
// The scanner's command descriptor blocks: every command the program sends to
// the scanner is built here. The standard 6-byte commands carry their
// allocation length in byte 4. Vendor reads (E0h) and writes (E1h) are 10
// bytes; they select their data with byte 2, and the transfer length is a
// 24-bit big-endian number in bytes 6 to 8.
//
// The scanner emulator does not include this header: it reads the commands
// independently, from the scanner's side (sim/scanner_commands.h), so that a
// command formed wrongly here meets a scanner that rejects it instead of one
// that shares the mistake. What the emulator shares with the program are the
// header-only contracts of the still-image layer: the escape codes and command
// block layouts (device/sti_escape.h) and the device events and their GUIDs
// (device/launch_events.h).

#include <cstddef>
#include <cstdint>

namespace cdb {

constexpr size_t kCdb6Bytes = 6;
constexpr size_t kCdb10Bytes = 10;
using Cdb10 = uint8_t[kCdb10Bytes];

// Values the outside relies on: the scanners' firmware answers these
// operation and data codes and nothing else, so none of them may change.
//
// Operation codes (byte 0).
constexpr uint8_t kOpTestUnitReady = 0x00;
constexpr uint8_t kOpRequestSense = 0x03;
constexpr uint8_t kOpInquiry = 0x12;
constexpr uint8_t kOpRead10 = 0x28;
constexpr uint8_t kOpWriteRecovery = 0x24;
constexpr uint8_t kOpVendorRead = 0xE0;
constexpr uint8_t kOpVendorWrite = 0xE1;

// Byte 2: which data a read or write carries.
constexpr uint8_t kVendorInformation = 0x83;  // E0h
constexpr uint8_t kDataType93 = 0x93;         // READ (10) data type
constexpr uint8_t kLcdExtraImages = 0xB0;     // E1h
constexpr uint8_t kLcdImageData = 0xB5;
constexpr uint8_t kJobMap = 0xB9;
constexpr uint8_t kLcdTextPage = 0xBA;
constexpr uint8_t kButtonMode = 0xBB;

// Field offsets.
constexpr size_t kOpcodeAt = 0;
constexpr size_t kDataCodeAt = 2;
constexpr size_t kWriteMarkerAt = 3;  // E1h writes: always kWriteMarker
constexpr uint8_t kWriteMarker = 0x01;
constexpr size_t kAllocationLengthAt = 4;  // 6-byte commands: the most bytes to return
constexpr size_t kPartAt = 5;              // E1h B5h: part number of the image upload
constexpr size_t kLengthAt = 6;
constexpr size_t kLengthBytes = 3;
constexpr size_t kVendorReadLengthAt = 8;  // E0h: one byte of length

constexpr uint32_t kMaxTransferLength = 0xFFFFFF;
static_assert(kAllocationLengthAt == kCdb6Bytes - 2, "the allocation length precedes control");
static_assert(kLengthAt + kLengthBytes < kCdb10Bytes, "the length ends before byte 9");
static_assert(kVendorReadLengthAt < kCdb10Bytes && kPartAt < kLengthAt, "field order");

// Data lengths.
constexpr uint8_t kInquiryBytes = 96;  // standard INQUIRY data
constexpr uint8_t kSenseBytes = 14;    // the sense data a request asks for: REQUEST SENSE's length
constexpr uint8_t kVendorInformationLong = 28;
constexpr uint8_t kVendorInformationShort = 24;
constexpr uint32_t kDataType93Bytes = 32;
constexpr uint32_t kLcdTextPageBytes = 7044;
constexpr uint32_t kLcdExtraImagesBytes = 1024;
constexpr uint32_t kJobMapBytes = 20;
constexpr uint32_t kButtonModeBytes = 2;
static_assert(kLcdTextPageBytes == 4 + 10 * 704, "text page: code, padding, ten groups");

inline void PutLength24(Cdb10& block, uint32_t length) {
    block[kLengthAt] = static_cast<uint8_t>(length >> 16);
    block[kLengthAt + 1] = static_cast<uint8_t>(length >> 8);
    block[kLengthAt + 2] = static_cast<uint8_t>(length);
}

inline uint32_t GetLength24(const uint8_t* block) {
    return (uint32_t{block[kLengthAt]} << 16) | (uint32_t{block[kLengthAt + 1]} << 8) |
           block[kLengthAt + 2];
}

template <size_t N>
void Clear(uint8_t (&block)[N]) {
    for (uint8_t& byte : block) {
        byte = 0;
    }
}

// The 6-byte commands are built into the whole CDB area that carries them (a
// request block's 16 bytes, an escape block's 10); the bytes after the
// command are zero.

template <size_t N>
void BuildSixByteCommand(uint8_t (&block)[N], uint8_t opcode, uint8_t length) {
    static_assert(N >= kCdb6Bytes, "the area holds a 6-byte command");
    Clear(block);
    block[kOpcodeAt] = opcode;
    block[kAllocationLengthAt] = length;
}

// 00 00 00 00 00 00
template <size_t N>
void BuildTestUnitReady(uint8_t (&block)[N]) {
    BuildSixByteCommand(block, kOpTestUnitReady, 0);
}

// 12 00 00 00 len 00
template <size_t N>
void BuildInquiry(uint8_t (&block)[N], uint8_t length) {
    BuildSixByteCommand(block, kOpInquiry, length);
}

// 03 00 00 00 len 00
template <size_t N>
void BuildRequestSense(uint8_t (&block)[N], uint8_t length) {
    BuildSixByteCommand(block, kOpRequestSense, length);
}

// E0 00 83 00 00 00 00 00 len 00
inline void BuildVendorInformationRead(Cdb10& block, uint8_t length) {
    Clear(block);
    block[kOpcodeAt] = kOpVendorRead;
    block[kDataCodeAt] = kVendorInformation;
    block[kVendorReadLengthAt] = length;
}

// 28 00 93 00 00 00 LL LL LL 00
inline void BuildDataTypeRead(Cdb10& block, uint8_t dataType, uint32_t length) {
    Clear(block);
    block[kOpcodeAt] = kOpRead10;
    block[kDataCodeAt] = dataType;
    PutLength24(block, length);
}

// E1 00 code 01 00 part LL LL LL 00
inline void BuildVendorWrite(Cdb10& block, uint8_t dataCode, uint8_t part, uint32_t length) {
    Clear(block);
    block[kOpcodeAt] = kOpVendorWrite;
    block[kDataCodeAt] = dataCode;
    block[kWriteMarkerAt] = kWriteMarker;
    block[kPartAt] = part;
    PutLength24(block, length);
}

// 24 00 00 00 00 00 00 00 00 00
inline void BuildWriteRecovery(Cdb10& block) {
    Clear(block);
    block[kOpcodeAt] = kOpWriteRecovery;
}

}  // namespace cdb
