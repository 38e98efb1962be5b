#include "device/backend_common.h"

#include <atomic>
#include <cstring>

#include "device/request_completion.h"

using namespace sti_escape;

namespace {

std::atomic<DWORD> g_lockWaitMs{kLockTimeoutMs};
std::atomic<uint32_t> g_lockWaitsRunOut{0};

// The driver's answer to a command that went through: its status for a packed
// command, complete for a legacy one. A driver that claims success with a
// pending status would leave a polling requester waiting for ever: that is an
// error.
uint8_t StatusOfSentCommand(const SendOutcome& outcome) {
    if (!outcome.packed) {
        return kSrbComplete;
    }
    auto status = static_cast<uint8_t>(outcome.driverStatus);
    return status == kSrbPending ? kSrbError : status;
}

uint8_t SendAndJudge(const ExecuteContext& context, CommandSender send, SenseFetcher fetchSense) {
    ScsiRequestBlock& block = *context.block;
    SendOutcome outcome = send(context);
    if (SUCCEEDED(outcome.result)) {
        return StatusOfSentCommand(outcome);
    }
    uint8_t senseBytes = SenseBytesOf(block);
    memset(block.sense, 0, senseBytes);
    if (outcome.packed && outcome.result == E_FAIL &&
        static_cast<uint8_t>(outcome.driverStatus) == kDriverStatusBusy) {
        return kSrbBusy;
    }
    if (fetchSense(context.device, senseBytes, block.sense, context.protocolKind) ==
        kSenseFetched) {
        block.targetStatus = kTargetCheckCondition;
    }
    return kSrbError;
}

}  // namespace

void SetLockWaitMs(DWORD ms) {
    g_lockWaitMs = ms;
}

uint32_t LockWaitsRunOut() {
    return g_lockWaitsRunOut;
}

HRESULT LockWithinWait(IStiDevice* device) {
    HRESULT result = device->LockDevice(g_lockWaitMs);
    if (static_cast<uint32_t>(result) == kStiErrDeviceLocked) {
        ++g_lockWaitsRunOut;
    }
    return result;
}

uint32_t LockFailure(HRESULT result) {
    return static_cast<uint32_t>(result) == kWiaErrorOffline ? kBackendFailed : kBackendLockRefused;
}

uint32_t LegacyConnectionClassQuery(IStiDevice* device, uint8_t* connectionClass) {
    uint8_t answer = 0;
    uint32_t result = RunLockedQuery(device, [&] {
        return EscapeResult(device->Escape(kEscConnectionClass, nullptr, 0, &answer, 1, nullptr));
    });
    *connectionClass = answer;
    return result;
}

Direction DirectionOf(const ScsiRequestBlock& block) {
    if (block.dataLength > 0 && (block.flags & kSrbDataIn)) {
        return kDirIn;
    }
    if (block.dataLength > 0 && (block.flags & kSrbDataOut)) {
        return kDirOut;
    }
    return kDirNone;
}

uint8_t SenseBytesOf(const ScsiRequestBlock& block) {
    return block.senseLength < kSrbSenseBytes ? block.senseLength
                                              : static_cast<uint8_t>(kSrbSenseBytes);
}

uint8_t RunExecute(const ExecuteContext& context, CommandSender send, SenseFetcher fetchSense) {
    BackendState& backend = Backend();
    ScsiRequestBlock& block = *context.block;
    if (!backend.instance || !backend.lock || !context.device) {
        return CompleteRequest(block, kSrbError);
    }
    uint8_t status;
    {
        SectionGuard guard(backend.lock.get());
        if (*context.holdFlag) {
            status = SendAndJudge(context, send, fetchSense);
        } else {
            DeviceLock lock(context.device);
            if (!lock.held()) {
                status =
                    static_cast<uint32_t>(lock.result()) == kWiaErrorOffline ? kSrbError : kSrbBusy;
            } else {
                status = SendAndJudge(context, send, fetchSense);
            }
        }
    }
    return CompleteRequest(block, status);
}
