#include "device/request_worker.h"

#include "device/thread_wait.h"
#include "frame/debug_lines.h"

RequestWorker::RequestWorker(RequestHandler handler, DWORD* lastError, SIZE_T stackBytes)
    : m_handler(handler), m_lastError(lastError), m_stackBytes(stackBytes) {}

RequestWorker::~RequestWorker() {
    Discard();
}

// The idle event follows the state: it is reset before a request is posted
// and set once the worker is idle or has ended, after the request's results
// are stored. The requester waits for the event, not the state, so it never
// goes on before the worker is through with the event.
void RequestWorker::SetState(State state) {
    if (state == kPosted) {
        ResetEvent(m_idle.get());
    }
    m_state = state;
    if (state == kIdle || state == kEnded) {
        SetEvent(m_idle.get());
    }
}

void RequestWorker::WaitUntilReady() const {
    if (!m_thread) {
        return;
    }
    WaitForSignal(m_idle.get());
}

bool RequestWorker::Start() {
    m_state = kIdle;
    m_wake.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    m_idle.reset(CreateEventA(nullptr, TRUE, TRUE, nullptr));
    if (!m_wake || !m_idle) {
        *m_lastError = GetLastError();
        Discard();
        return false;
    }
    m_thread.reset(CreateThread(nullptr, m_stackBytes, ThreadMain, this,
                                STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    if (!m_thread) {
        *m_lastError = GetLastError();
        Discard();
        return false;
    }
    if (!SetThreadPriority(m_thread.get(), THREAD_PRIORITY_ABOVE_NORMAL)) {
        *m_lastError = GetLastError();
    }
    return true;
}

bool RequestWorker::Post(RequestCode code, uint32_t* result,
                         const uintptr_t (&args)[kRequestArgs]) {
    if (!m_thread) {
        m_state = kIdle;
    } else {
        WaitUntilReady();
        // A worker that has ended takes no more requests.
        if (m_state == kEnded) {
            Discard();
        }
    }
    m_code = code;
    m_result = result;
    for (int i = 0; i < kRequestArgs; ++i) {
        m_args[i] = args[i];
    }
    if (!m_thread && !Start()) {
        return false;
    }
    SetState(kPosted);
    SetEvent(m_wake.get());
    if (code != kRequestExecute) {
        WaitUntilReady();
    }
    return true;
}

void RequestWorker::Discard() {
    m_thread.reset();
    m_wake.reset();
    m_idle.reset();
}

DWORD WINAPI RequestWorker::ThreadMain(void* self) {
    static_cast<RequestWorker*>(self)->Run();
    return 0;
}

void RequestWorker::Run() {
    for (;;) {
        WaitForSingleObject(m_wake.get(), INFINITE);
        ResetEvent(m_wake.get());
        // The requester sets the state before the wake event: a wake-up that
        // finds nothing posted is a fault of the caller's, reported and
        // slept through.
        if (m_state == kIdle) {
            OutputDebugStringA(debug_line::kWokenWithoutRequest);
            continue;
        }
        m_state = kWorking;
        m_handler(m_code, m_result, m_args);
        if (m_code == kRequestStop) {
            SetState(kEnded);
            return;
        }
        SetState(kIdle);
    }
}
