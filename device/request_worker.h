#pragma once
// The request worker: one thread that carries out every device access. The
// requesting thread posts one request at a time through a state word and a
// wake event, and sleeps on the idle event, which the worker sets when it is
// idle again (or has ended); only the execute request is not waited for.

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "frame/owners.h"

// The transport's own request numbers; nothing outside the process sees them.
enum RequestCode : uint8_t {
    kRequestStartStillImage = 0,
    kRequestStop = 1,  // the worker ends after it
    kRequestEnumerate = 2,
    kRequestOpen = 3,
    kRequestExecute = 4,  // not waited for; completes through the request block
    kRequestHold = 6,
    kRequestRelease = 7,
    kRequestStartMonitor = 14,
    kRequestLaunchInfo = 16,
};

constexpr int kRequestArgs = 6;
constexpr SIZE_T kWorkerStackBytes = 0x80000;

// Carries out one request on the worker thread. Arguments are values or
// pointers into the requester's frame; result may be null when the request has
// none.
using RequestHandler = void (*)(RequestCode code, uint32_t* result, const uintptr_t* args);

class RequestWorker {
public:
    enum State : uint32_t { kIdle = 0, kPosted = 1, kWorking = 2, kEnded = 4 };

    // Creation failures are recorded in *lastError, which the owner keeps.
    RequestWorker(RequestHandler handler, DWORD* lastError, SIZE_T stackBytes = kWorkerStackBytes);
    ~RequestWorker();
    RequestWorker(const RequestWorker&) = delete;
    RequestWorker& operator=(const RequestWorker&) = delete;

    // Hands one request to the worker, creating it first if there is none.
    // Waits until it is done unless it is the execute request. False when the
    // worker thread or its wake event cannot be created; the request is then
    // not carried out and the system error code is recorded.
    bool Post(RequestCode code, uint32_t* result, const uintptr_t (&args)[kRequestArgs]);

    // Closes the handles of a worker that has ended (after the stop request);
    // the next request creates a new one.
    void Discard();

    bool HasThread() const { return static_cast<bool>(m_thread); }

    // Returns when the worker has finished the request in hand (at once when
    // there is no worker): an execute request's final status is then in its
    // block.
    void WaitUntilReady() const;

private:
    static DWORD WINAPI ThreadMain(void* self);
    void Run();
    bool Start();
    void SetState(State state);

    RequestHandler m_handler;
    DWORD* m_lastError;
    SIZE_T m_stackBytes;
    std::atomic<uint32_t> m_state{kIdle};
    HandleOwner m_wake;
    HandleOwner m_idle;  // manual reset: set while the state is idle or ended
    RequestCode m_code = kRequestStartStillImage;
    uint32_t* m_result = nullptr;
    // The arguments are copied: the execute request's poster does not wait.
    uintptr_t m_args[kRequestArgs] = {};
    HandleOwner m_thread;  // closed before m_wake
};
