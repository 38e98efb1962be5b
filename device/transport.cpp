#include "device/transport.h"

#include <cstring>

#include "device/backend_common.h"
#include "device/cdb.h"
#include "device/event_monitor.h"
#include "device/launch_info.h"
#include "device/patterns.h"
#include "device/request_posting.h"
#include "device/still_image_backend.h"

namespace {

struct TransportState {
    bool stillImageReady = false;
    PatternTables patterns = {};
    DeviceRecord current = {};
    bool hasCurrent = false;
    DWORD lastError = 0;  // the worker, the monitor thread or an event could not be created
};

TransportState& State() {
    static TransportState state;
    return state;
}

template <typename T>
T* Arg(uintptr_t value) {
    return reinterpret_cast<T*>(value);
}

void CarryOutRequest(RequestCode code, uint32_t* result, const uintptr_t* args) {
    switch (code) {
        case kRequestStartStillImage:
            *result = BackendStart();
            break;
        case kRequestStop:
            BackendStop();
            break;
        case kRequestEnumerate:
            *result = BackendEnumerate(*Arg<const PatternTables>(args[0]), Arg<uint32_t>(args[1]),
                                       Arg<DeviceRecord>(args[2]));
            break;
        case kRequestOpen:
            *result = BackendOpen(*Arg<const DeviceRecord>(args[0]));
            break;
        case kRequestExecute:
            BackendExecute(Arg<ScsiRequestBlock>(args[0]));
            break;
        case kRequestHold:
            *result = BackendHold();
            break;
        case kRequestRelease:
            BackendRelease();
            break;
        case kRequestStartMonitor:
            *result = BackendStartMonitor(*Arg<const DeviceRecord>(args[0]), Arg<DWORD>(args[1]));
            break;
        case kRequestLaunchInfo:
            *result = BackendLaunchInfo(Arg<char>(args[0]));
            break;
    }
}

RequestWorker& Worker() {
    static RequestWorker worker(CarryOutRequest, &State().lastError);
    return worker;
}

void ReleaseHold() {
    PostRequest(Worker(), kRequestRelease, 0);
}

template <typename Pattern>
uint32_t CopyPatterns(uint32_t count, const Pattern* const* patterns, Pattern* table,
                      uint32_t& tableCount) {
    if (count > kMaxPatterns) {
        return kPatternsRefused;
    }
    for (uint32_t i = 0; i < count; ++i) {
        memcpy(&table[i], patterns[i], sizeof(Pattern));
    }
    tableCount = count;
    return 0;
}

}  // namespace

uint32_t TransportInit(uint32_t* availability, uint32_t flags) {
    TransportState& state = State();
    if (flags & kTransportStillImage) {
        state.stillImageReady = PostRequest(Worker(), kRequestStartStillImage, 0) != 0;
    }
    *availability = state.stillImageReady ? kTransportStillImage : 0;
    SetDefaultPatterns(state.patterns);
    memset(&state.current, 0, sizeof(state.current));
    state.hasCurrent = false;
    return 0;
}

uint32_t TransportSetDescriptionPatterns(uint32_t count,
                                         const DescriptionPattern* const* patterns) {
    TransportState& state = State();
    return CopyPatterns(count, patterns, state.patterns.description,
                        state.patterns.descriptionCount);
}

uint32_t TransportSetInquiryPatterns(uint32_t count, const InquiryPattern* const* patterns) {
    TransportState& state = State();
    return CopyPatterns(count, patterns, state.patterns.inquiry, state.patterns.inquiryCount);
}

uint32_t TransportEnumerate(uint32_t* count, DeviceRecord* records) {
    TransportState& state = State();
    DeviceRecord found[kMaxListedDevices] = {};
    uint32_t foundCount = 0;
    if (state.stillImageReady) {
        PostRequest(Worker(), kRequestEnumerate, 0, &state.patterns, &foundCount, found);
    }
    memcpy(records, found, foundCount * sizeof(DeviceRecord));
    *count = foundCount;
    SetLastError(state.lastError);
    return 0;
}

uint32_t TransportOpen(const DeviceRecord* record) {
    TransportState& state = State();
    if (!record) {
        if (state.hasCurrent) {
            ReleaseHold();
        }
        SetLastError(state.lastError);
        return kOpenNullRecord;
    }
    state.lastError = 0;
    uint32_t opened = PostRequest(Worker(), kRequestOpen, kOpenFailed, record);
    if (opened != kOpenOk) {
        if (state.hasCurrent) {
            ReleaseHold();
        }
        SetLastError(state.lastError);
        state.hasCurrent = false;
        return opened;
    }
    state.current = *record;
    state.hasCurrent = true;

    ScsiRequestBlock testUnitReady = {};
    testUnitReady.command = kSrbExecuteCommand;
    testUnitReady.senseLength = cdb::kSenseBytes;
    testUnitReady.cdbLength = cdb::kCdb6Bytes;
    cdb::BuildTestUnitReady(testUnitReady.cdb);
    TransportExecute(&testUnitReady);
    // The worker stores the final status before it goes idle.
    Worker().WaitUntilReady();
    uint8_t status = LoadRequestStatus(testUnitReady);
    // CHECK CONDITION (not ready, for instance) still means the device answers.
    if (status == kSrbComplete || testUnitReady.targetStatus == kTargetCheckCondition) {
        // The monitor's result does not decide the open.
        PostRequest(Worker(), kRequestStartMonitor, kOpenFailed, &state.current, &state.lastError);
        return kOpenOk;
    }
    ReleaseHold();
    SetLastError(state.lastError);
    state.hasCurrent = false;
    return kOpenNoAnswer;
}

uint32_t TransportExecute(ScsiRequestBlock* block) {
    if (!State().hasCurrent) {
        StoreRequestStatus(*block, kSrbNoDevice);
        return kSrbNoDevice;
    }
    StoreRequestStatus(*block, kSrbPending);
    PostExecuteRequest(Worker(), block);
    return 0;
}

uint32_t TransportLock() {
    if (!State().hasCurrent) {
        return kLockUnavailable;
    }
    return PostRequest(Worker(), kRequestHold, kLockUnavailable);
}

void TransportUnlock() {
    if (State().hasCurrent) {
        ReleaseHold();
    }
}

void TransportSetLockWait(uint32_t ms) {
    SetLockWaitMs(ms);
}

uint32_t TransportLockWaitsRunOut() {
    return LockWaitsRunOut();
}

uint32_t TransportGetLaunchInfo(char* buffer) {
    return PostRequest(Worker(), kRequestLaunchInfo, kEventNone, buffer);
}

void TransportShutdown() {
    PostRequest(Worker(), kRequestStop, 0);
    Worker().Discard();
    State().stillImageReady = false;
}
