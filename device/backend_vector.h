#pragma once
// The form-specific device routines of the still-image access. The native
// form hands the scanner driver buffer addresses; the WOW64 form (a 32-bit
// process on 64-bit Windows) passes everything in flat buffers. One vector is
// chosen when the back-end starts.

#include <windows.h>

#include <sti.h>

#include <cstdint>

#include "device/scsi_request.h"

// Results of the device routines and back-end requests.
enum BackendResult : uint32_t {
    kBackendOk = 0,
    kBackendCannotCreate = 2,  // the device cannot be created
    kBackendLockRefused = 3,   // the lock is refused for a reason other than offline
    kBackendFailed = 4,        // offline, an escape failed, or no instance or device
};

// Request sense answers 1 on success.
constexpr uint32_t kSenseFetched = 1;

// The wait for a device another program holds, unless the process sets a
// shorter one (TransportSetLockWait).
constexpr DWORD kLockTimeoutMs = 30000;

// STIERR_DEVICE_LOCKED: the lock wait ran out while another client held the
// device.
constexpr uint32_t kStiErrDeviceLocked = 0x80070021u;

// One request execution.
struct ExecuteContext {
    IStiDevice* device;
    ScsiRequestBlock* block;
    uint8_t protocolKind;  // sti_escape::ProtocolKind
    uint32_t* holdFlag;    // 1 while a hold has the device locked
};

struct BackendVector {
    // Runs the block's command and completes the block (status, target
    // status, sense area, completion event); returns the status.
    uint8_t (*executeRequest)(const ExecuteContext& context);
    // REQUEST SENSE into sense: kSenseFetched, or kBackendFailed.
    uint32_t (*requestSense)(IStiDevice* device, uint8_t senseLength, uint8_t* sense,
                             uint8_t protocolKind);
    // Each query locks the device for itself; the result is a BackendResult.
    uint32_t (*protocolQuery)(IStiDevice* device, uint8_t* protocolKind);
    uint32_t (*eventModeQuery)(IStiDevice* device, uint8_t* eventMode);
    uint32_t (*connectionClassQuery)(IStiDevice* device, uint8_t* connectionClass);
};

extern const BackendVector kNativeBackend;
extern const BackendVector kWow64Backend;
