#pragma once
// The device transport: the only road to the scanner. One per process: start
// it, say which devices count as scanners, list them, open one as the current
// device, execute SCSI request blocks on it, hold and release it, stop. Every
// device access runs on the transport's request worker; requests must come
// from one thread at a time.

#include <cstdint>

#include "device/event_number.h"
#include "device/scsi_request.h"

// TransportInit flag, and the availability it reports: the still-image back-end.
constexpr uint32_t kTransportStillImage = 2;

// TransportOpen results.
enum OpenResult : uint32_t {
    kOpenOk = 0,
    kOpenNullRecord = 1,
    kOpenNoAnswer = 2,     // not created, or no answer to TEST UNIT READY
    kOpenLockRefused = 3,  // from the back-end
    kOpenFailed = 4,       // offline, escape failed, or no back-end
};

// TransportLock results.
enum LockResult : uint32_t { kLockHeld = 0, kLockRefused = 3, kLockUnavailable = 4 };

constexpr uint32_t kPatternsRefused = 1;

// (Re)starts the back-end when flags holds kTransportStillImage; availability
// receives kTransportStillImage when it is ready, else 0. Restores the default
// patterns and forgets the current device. Returns 0.
uint32_t TransportInit(uint32_t* availability, uint32_t flags);

// Copies count patterns (at most 128); kPatternsRefused keeps the old table.
uint32_t TransportSetDescriptionPatterns(uint32_t count, const DescriptionPattern* const* patterns);
uint32_t TransportSetInquiryPatterns(uint32_t count, const InquiryPattern* const* patterns);

// Lists at most 8 scanners into records (room for at least 8). Returns 0;
// *count is 0 when the back-end is not ready.
uint32_t TransportEnumerate(uint32_t* count, DeviceRecord* records);

// Opens a listed device as the current device (an OpenResult). With null it
// only releases the hold and keeps the current device.
uint32_t TransportOpen(const DeviceRecord* record);

// Posts a request block for the current device and returns 0 without waiting;
// the block's status, target status and sense area are final when its status
// is no longer 0x00, and its completion event (flag 0x40) is signalled then.
// Without a current device: status and result 0x82.
uint32_t TransportExecute(ScsiRequestBlock* block);

// Holds the current device across several requests (a LockResult).
uint32_t TransportLock();
void TransportUnlock();

// How long a lock waits for a device another program holds: 30 s unless
// set. A thread that must keep answering sets a short wait, gives up, and
// tries again later.
void TransportSetLockWait(uint32_t ms);
// How many lock waits have run out in this process because another program
// held the device: a caller compares the count before and after its
// requests to tell a held scanner from one that does not answer.
uint32_t TransportLockWaitsRunOut();

// Which still-image event launched this process: its EventNumber (kEventNone
// when the process was not started for an event, or for an unknown one).
// buffer (at least kLaunchInfoBytes) receives the launching device's driver
// description, or kLaunchInfoError. Needs a started back-end.
uint32_t TransportGetLaunchInfo(char* buffer);

// Stops the back-end and ends the worker; the next request starts a new one.
void TransportShutdown();
