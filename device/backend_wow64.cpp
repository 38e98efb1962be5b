// The WOW64 form: a 32-bit process on 64-bit Windows cannot hand the scanner
// driver addresses, so every command travels in a flat command block (header,
// then the data out) and comes back in a flat answer block (status, 64 unread
// bytes, then the data in), and the queries answer into out-buffers.

#include <cstring>
#include <memory>
#include <new>

#include "device/backend_common.h"
#include "device/cdb.h"

using namespace sti_escape;

namespace {

using Bytes = std::unique_ptr<uint8_t[]>;

Bytes ZeroedBytes(uint64_t size) {
    return Bytes(new (std::nothrow) uint8_t[size]());
}

// One packed command through flat buffers. The answer's data area is copied
// to data for data in, whatever the escape's outcome.
SendOutcome SendFlat(IStiDevice* device, Direction direction, const uint8_t* cdb, uint8_t cdbLength,
                     uint32_t dataLength, void* data, uint64_t inSize, uint64_t outSize) {
    if (inSize > MAXDWORD || outSize > MAXDWORD) {
        return {E_OUTOFMEMORY, 0, true};
    }
    uint64_t inBytes = inSize > kWowCommandInSizeNoData ? inSize : kWowCommandInSizeNoData;
    Bytes in = ZeroedBytes(inBytes);
    Bytes out = ZeroedBytes(outSize);
    if (!in || !out) {
        return {E_OUTOFMEMORY, 0, true};
    }
    WowCommandHeader header = {};
    header.direction = direction;
    memcpy(header.cdb, cdb, kCdbBytes);
    header.cdbLength = cdbLength;
    header.dataLength = dataLength;
    memcpy(in.get(), &header, sizeof(header));
    if (direction == kDirOut) {
        memcpy(in.get() + kWowCommandHeaderBytes, data, dataLength);
    }
    DWORD actual = static_cast<DWORD>(outSize);
    HRESULT result = device->Escape(kEscPassThrough, in.get(), static_cast<DWORD>(inSize),
                                    out.get(), static_cast<DWORD>(outSize), &actual);
    if (direction == kDirIn) {
        memcpy(data, out.get() + kWowAnswerHeaderBytes, dataLength);
    }
    WowAnswerHeader answer;
    memcpy(&answer, out.get(), sizeof(answer));
    return {result, answer.status, true};
}

SendOutcome SendCommand(const ExecuteContext& context) {
    ScsiRequestBlock& block = *context.block;
    bool dataOut = (block.flags & kSrbDataOut) && !(block.flags & kSrbDataIn);
    uint64_t inSize =
        dataOut ? uint64_t{kWowCommandHeaderBytes} + block.dataLength : kWowCommandInSizeNoData;
    uint64_t outSize = (block.flags & kSrbDataIn)
                           ? uint64_t{kWowAnswerHeaderBytes} + block.dataLength
                           : kWowAnswerOutSizeNoData;
    return SendFlat(context.device, DirectionOf(block), block.cdb, block.cdbLength,
                    block.dataLength, block.data, inSize, outSize);
}

uint32_t RequestSense(IStiDevice* device, uint8_t senseLength, uint8_t* sense, uint8_t) {
    uint8_t command[kCdbBytes];
    cdb::BuildRequestSense(command, senseLength);
    SendOutcome outcome =
        SendFlat(device, kDirIn, command, cdb::kCdb6Bytes, senseLength, sense,
                 kWowCommandInSizeNoData, uint64_t{kWowAnswerHeaderBytes} + senseLength);
    bool fetched = SUCCEEDED(outcome.result) &&
                   (outcome.driverStatus & ~kDriverStatusIgnoredBits) == kDriverStatusComplete;
    return fetched ? kSenseFetched : kBackendFailed;
}

uint8_t ExecuteRequest(const ExecuteContext& context) {
    return RunExecute(context, SendCommand, RequestSense);
}

uint32_t ProtocolQuery(IStiDevice* device, uint8_t* protocolKind) {
    uint8_t answer = kProtocolPresetByte;
    DWORD actual = 1;
    uint32_t result = RunLockedQuery(device, [&] {
        return EscapeResult(device->Escape(kEscProtocol, nullptr, 0, &answer, 1, &actual));
    });
    if (result == kBackendOk) {
        *protocolKind = (answer & kProtocolLegacyBit) ? kProtocolLegacy : kProtocolPacked;
    }
    return result;
}

uint32_t EventModeQuery(IStiDevice* device, uint8_t* eventMode) {
    uint32_t mode = kEventModePreset;
    DWORD actual = 1;
    uint32_t result = RunLockedQuery(device, [&] {
        // A driver that does not answer has event mode 1: no holds, no monitor.
        if (FAILED(device->Escape(kEscEventMode, nullptr, 0, &mode, 1, &actual))) {
            mode = kEventModePreset;
        }
        return kBackendOk;
    });
    *eventMode = static_cast<uint8_t>(mode);
    return result;
}

uint32_t ConnectionClassQuery(IStiDevice* device, uint8_t* connectionClass) {
    uint8_t protocolKind = 0;
    uint32_t result = ProtocolQuery(device, &protocolKind);
    if (result != kBackendOk) {
        return result;
    }
    if (protocolKind == kProtocolLegacy) {
        return LegacyConnectionClassQuery(device, connectionClass);
    }
    uint32_t info = 0;
    DWORD actual = kDeviceInfoBytes;
    result = RunLockedQuery(device, [&] {
        return EscapeResult(
            device->Escape(kEscDeviceInfo, nullptr, 0, &info, kDeviceInfoBytes, &actual));
    });
    *connectionClass = static_cast<uint8_t>(info >> kDeviceInfoClassShift);
    return result;
}

}  // namespace

const BackendVector kWow64Backend = {ExecuteRequest, RequestSense, ProtocolQuery, EventModeQuery,
                                     ConnectionClassQuery};
