#pragma once
// The scanner's command descriptor blocks: every command the program sends to
// the scanner is a 10-byte CDB built here. Vendor reads (E0h) and writes (E1h)
// select their data with byte 2; the transfer length is a 24-bit big-endian
// number in bytes 6 to 8. Header-only: the scanner emulator reads the same
// layout.

#include <cstddef>
#include <cstdint>

namespace cdb {

constexpr size_t kCdb10Bytes = 10;
using Cdb10 = uint8_t[kCdb10Bytes];

// Operation codes (byte 0).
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
constexpr size_t kPartAt = 5;  // E1h B5h: part number of the image upload
constexpr size_t kLengthAt = 6;
constexpr size_t kLengthBytes = 3;
constexpr size_t kVendorReadLengthAt = 8;  // E0h: one byte of length

constexpr uint32_t kMaxTransferLength = 0xFFFFFF;
static_assert(kLengthAt + kLengthBytes < kCdb10Bytes, "the length ends before byte 9");
static_assert(kVendorReadLengthAt < kCdb10Bytes && kPartAt < kLengthAt, "field order");

// Data lengths.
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

inline void Clear(Cdb10& block) {
    for (uint8_t& byte : block) {
        byte = 0;
    }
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
