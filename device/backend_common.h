#pragma once
// Pieces both forms of the device routines share: the device lock, the
// critical section, the request's direction and the frame of a request
// execution.

#include <windows.h>

#include <sti.h>

#include <cstdint>

#include "device/backend_state.h"
#include "device/backend_vector.h"
#include "device/sti_escape.h"
#include "frame/owners.h"

// The process's wait for a held device, kLockTimeoutMs unless set; any
// thread may set it, the worker reads it at each lock.
void SetLockWaitMs(DWORD ms);
// How many lock waits ran out because another client held the device.
uint32_t LockWaitsRunOut();

// Locks the device, waiting the process's lock wait at most, and counts a
// wait that ran out.
HRESULT LockWithinWait(IStiDevice* device);

// Holds the device lock for a scope.
class DeviceLock {
public:
    explicit DeviceLock(IStiDevice* device) : m_device(device), m_result(LockWithinWait(device)) {}
    ~DeviceLock() {
        if (held()) {
            m_device->UnLockDevice();
        }
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
    bool held() const { return SUCCEEDED(m_result); }
    HRESULT result() const { return m_result; }

private:
    IStiDevice* m_device;
    HRESULT m_result;
};

// A refused lock: offline gives kBackendFailed, anything else kBackendLockRefused.
uint32_t LockFailure(HRESULT result);

// An escape's outcome as a BackendResult.
inline uint32_t EscapeResult(HRESULT result) {
    return SUCCEEDED(result) ? kBackendOk : kBackendFailed;
}

// Runs one query under the device lock; query returns a BackendResult.
template <typename Query>
uint32_t RunLockedQuery(IStiDevice* device, Query query) {
    if (!Backend().instance || !device) {
        return kBackendFailed;
    }
    DeviceLock lock(device);
    if (!lock.held()) {
        return LockFailure(lock.result());
    }
    return query();
}

// ESC_CONNECTION_CLASS, the same in both forms: one byte.
uint32_t LegacyConnectionClassQuery(IStiDevice* device, uint8_t* connectionClass);

// Data in when flag 0x08 is set with data, data out when 0x10 is, else none.
sti_escape::Direction DirectionOf(const ScsiRequestBlock& block);

// The part of the sense area a failed command may fill: the sense length,
// bounded by the area's 16 bytes.
uint8_t SenseBytesOf(const ScsiRequestBlock& block);

// What sending a command through the driver gave.
struct SendOutcome {
    HRESULT result;
    uint32_t driverStatus;  // packed commands only
    bool packed;
};

using CommandSender = SendOutcome (*)(const ExecuteContext& context);
using SenseFetcher = uint32_t (*)(IStiDevice* device, uint8_t senseLength, uint8_t* sense,
                                  uint8_t protocolKind);

// The execution frame both forms share: checks, lock, send, status, sense
// data, completion.
uint8_t RunExecute(const ExecuteContext& context, CommandSender send, SenseFetcher fetchSense);
