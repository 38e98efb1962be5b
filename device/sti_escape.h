#pragma once
// The scanner driver's private escape contract (IStiDevice::Escape): escape
// codes, the answers of the query escapes, and the buffers of the SCSI
// pass-through in its native form (the driver follows addresses) and its WOW64
// form (flat buffers, no addresses). Header-only and free of program logic:
// the program and the scanner emulator both build on it.

#include <cstddef>
#include <cstdint>

namespace sti_escape {

// Values the outside relies on: the scanners' still-image drivers answer
// these escape codes, answers and status values, so none of them may change.
//
// Escape codes.
constexpr uint32_t kEscPassThrough = 0x0001;      // packed SCSI pass-through
constexpr uint32_t kEscDeviceInfo = 0x0004;       // 4 bytes; the last is the connection class
constexpr uint32_t kEscEventMode = 0x0005;        // the device's event mode
constexpr uint32_t kEscWrite = 0x1001;            // legacy pass-through, data out
constexpr uint32_t kEscRead = 0x1002;             // legacy pass-through, data in or none
constexpr uint32_t kEscConnectionClass = 0x1003;  // 1 byte: the connection class
constexpr uint32_t kEscProtocol = 0x1004;         // 1 byte: which pass-through the driver speaks

// The lock and escape error that means the device is offline.
constexpr uint32_t kWiaErrorOffline = 0x80210005u;

// ESC_PROTOCOL: the out byte is preset to kProtocolPresetByte; bit 0 set in
// the answer means the driver speaks the legacy escapes (protocol kind 1),
// otherwise the packed escape (kind 2).
constexpr uint8_t kProtocolPresetByte = 2;
constexpr uint8_t kProtocolLegacyBit = 0x01;
enum ProtocolKind : uint8_t { kProtocolLegacy = 1, kProtocolPacked = 2 };

// ESC_EVENT_MODE: a 32-bit value preset to 1; its low byte is the mode. Only
// event mode 2 asks for device holds and an event monitor.
constexpr uint32_t kEventModePreset = 1;
constexpr uint8_t kEventModeHeld = 2;

// ESC_DEVICE_INFO: a 32-bit value; its most significant byte is the
// connection class.
constexpr uint32_t kDeviceInfoBytes = 4;
constexpr int kDeviceInfoClassShift = 24;

// Direction of a pass-through command.
enum Direction : uint32_t { kDirNone = 0, kDirIn = 1, kDirOut = 2 };

constexpr size_t kCdbBytes = 10;

// Native command block: handed as the in-buffer of ESC_PASS_THROUGH with
// in-size 0; the driver reads and writes through its addresses. 32 bytes in a
// 32-bit process; the address fields are pointer-sized in a 64-bit one.
struct NativeCommandBlock {
    uint32_t direction;      // 0  Direction
    uint8_t cdb[kCdbBytes];  // 4
    uint16_t cdbLength;      // 14
    uint32_t dataLength;     // 16
    void* data;              // 20 (32-bit)
    uint32_t* status;        // 24 (32-bit): the driver writes its status here
    uint32_t reserved;       // 28 (32-bit), 0
};
static_assert(offsetof(NativeCommandBlock, direction) == 0, "native block: direction");
static_assert(offsetof(NativeCommandBlock, cdb) == 4, "native block: CDB");
static_assert(offsetof(NativeCommandBlock, cdbLength) == 14, "native block: CDB length");
static_assert(offsetof(NativeCommandBlock, dataLength) == 16, "native block: data length");
#if !defined(_WIN64)
static_assert(offsetof(NativeCommandBlock, data) == 20, "native block: data address");
static_assert(offsetof(NativeCommandBlock, status) == 24, "native block: status address");
static_assert(offsetof(NativeCommandBlock, reserved) == 28, "native block: reserved");
static_assert(sizeof(NativeCommandBlock) == 32, "native block is 32 bytes");
#endif

// WOW64 flat command block: this header, then for data out the data itself.
// The same bytes in every process.
struct WowCommandHeader {
    uint32_t direction;      // 0  Direction
    uint8_t cdb[kCdbBytes];  // 4
    uint16_t cdbLength;      // 14
    uint32_t reserved;       // 16, 0
    uint32_t dataLength;     // 20
};
static_assert(offsetof(WowCommandHeader, direction) == 0, "flat block: direction");
static_assert(offsetof(WowCommandHeader, cdb) == 4, "flat block: CDB");
static_assert(offsetof(WowCommandHeader, cdbLength) == 14, "flat block: CDB length");
static_assert(offsetof(WowCommandHeader, reserved) == 16, "flat block: reserved");
static_assert(offsetof(WowCommandHeader, dataLength) == 20, "flat block: data length");
static_assert(sizeof(WowCommandHeader) == 24, "flat block header is 24 bytes");

constexpr uint32_t kWowCommandHeaderBytes = 24;
// In-size of a flat block that carries no data: the header and 4 spare bytes.
constexpr uint32_t kWowCommandInSizeNoData = 28;

// WOW64 flat answer block: the driver's status, 64 bytes the program does not
// read, then for data in the data itself.
struct WowAnswerHeader {
    uint32_t status;     // 0: the driver's status; its low byte is the request status
    uint8_t unread[64];  // 4
};
static_assert(offsetof(WowAnswerHeader, status) == 0, "flat answer: status");
static_assert(offsetof(WowAnswerHeader, unread) == 4, "flat answer: unread bytes");
static_assert(sizeof(WowAnswerHeader) == 68, "flat answer header is 68 bytes");

constexpr uint32_t kWowAnswerHeaderBytes = 68;

// Driver status of a pass-through (the native block's status word, the flat
// answer's status): its low byte becomes the request's status. A command the
// target rejects fails the escape; the program then asks for sense data.
constexpr uint32_t kDriverStatusComplete = 0x01;
constexpr uint32_t kDriverStatusBusy = 0xE5;  // with E_FAIL: busy, no sense request
// Bits the program ignores when it judges a REQUEST SENSE answer.
constexpr uint32_t kDriverStatusIgnoredBits = 0xC0;
// Out-size of an answer that carries no data.
constexpr uint32_t kWowAnswerOutSizeNoData = 72;

}  // namespace sti_escape
