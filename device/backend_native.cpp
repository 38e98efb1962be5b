// The native form: the scanner driver is handed buffer addresses, inside a
// command block or as an in-buffer of size 0 that it writes back into.

#include <cstring>

#include "device/backend_common.h"
#include "device/cdb.h"

using namespace sti_escape;

namespace {

SendOutcome SendPacked(IStiDevice* device, Direction direction, const uint8_t* cdb,
                       uint8_t cdbLength, uint32_t dataLength, void* data) {
    uint32_t driverStatus = 0;
    NativeCommandBlock command = {};
    command.direction = direction;
    memcpy(command.cdb, cdb, kCdbBytes);
    command.cdbLength = cdbLength;
    command.dataLength = dataLength;
    command.data = data;
    command.status = &driverStatus;
    HRESULT result = device->Escape(kEscPassThrough, &command, 0, nullptr, 0, nullptr);
    return {result, driverStatus, true};
}

SendOutcome SendCommand(const ExecuteContext& context) {
    ScsiRequestBlock& block = *context.block;
    Direction direction = DirectionOf(block);
    if (context.protocolKind != kProtocolLegacy) {
        return SendPacked(context.device, direction, block.cdb, block.cdbLength, block.dataLength,
                          block.data);
    }
    DWORD actual = block.dataLength;
    DWORD cdbLength = block.cdbLength < kSrbCdbBytes ? block.cdbLength : kSrbCdbBytes;
    HRESULT result = context.device->Escape(direction == kDirOut ? kEscWrite : kEscRead, block.cdb,
                                            cdbLength, block.data, block.dataLength, &actual);
    return {result, 0, false};
}

uint32_t RequestSense(IStiDevice* device, uint8_t senseLength, uint8_t* sense,
                      uint8_t protocolKind) {
    uint8_t command[kCdbBytes];
    cdb::BuildRequestSense(command, senseLength);
    if (protocolKind != kProtocolLegacy) {
        SendOutcome outcome =
            SendPacked(device, kDirIn, command, cdb::kCdb6Bytes, senseLength, sense);
        bool fetched = SUCCEEDED(outcome.result) &&
                       (outcome.driverStatus & ~kDriverStatusIgnoredBits) == kDriverStatusComplete;
        return fetched ? kSenseFetched : kBackendFailed;
    }
    DWORD actual = senseLength;
    HRESULT result =
        device->Escape(kEscRead, command, cdb::kCdb6Bytes, sense, senseLength, &actual);
    return SUCCEEDED(result) ? kSenseFetched : kBackendFailed;
}

uint8_t ExecuteRequest(const ExecuteContext& context) {
    return RunExecute(context, SendCommand, RequestSense);
}

uint32_t ProtocolQuery(IStiDevice* device, uint8_t* protocolKind) {
    uint8_t answer = kProtocolPresetByte;
    uint32_t result = RunLockedQuery(device, [&] {
        return EscapeResult(device->Escape(kEscProtocol, nullptr, 0, &answer, 1, nullptr));
    });
    if (result == kBackendOk) {
        *protocolKind = (answer & kProtocolLegacyBit) ? kProtocolLegacy : kProtocolPacked;
    }
    return result;
}

uint32_t EventModeQuery(IStiDevice* device, uint8_t* eventMode) {
    uint32_t mode = kEventModePreset;
    uint32_t result = RunLockedQuery(device, [&] {
        // A driver that does not answer has event mode 1: no holds, no monitor.
        if (FAILED(device->Escape(kEscEventMode, &mode, 0, nullptr, 0, nullptr))) {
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
    result = RunLockedQuery(device, [&] {
        return EscapeResult(device->Escape(kEscDeviceInfo, &info, 0, nullptr, 0, nullptr));
    });
    *connectionClass = static_cast<uint8_t>(info >> kDeviceInfoClassShift);
    return result;
}

}  // namespace

const BackendVector kNativeBackend = {ExecuteRequest, RequestSense, ProtocolQuery, EventModeQuery,
                                      ConnectionClassQuery};
