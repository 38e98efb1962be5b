#include "device/request_worker.h"

namespace {

constexpr DWORD kPollMs = 1;

}  // namespace

RequestWorker::RequestWorker(RequestHandler handler, DWORD* lastError, SIZE_T stackBytes)
    : m_handler(handler), m_lastError(lastError), m_stackBytes(stackBytes) {}

RequestWorker::~RequestWorker() {
    Discard();
}

void RequestWorker::WaitUntilReady() const {
    for (;;) {
        uint32_t state = m_state.load();
        if (state == kIdle || state == kEnded) {
            return;
        }
        Sleep(kPollMs);
    }
}

bool RequestWorker::Start() {
    m_state = kIdle;
    m_wake.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!m_wake) {
        *m_lastError = GetLastError();
        return false;
    }
    m_thread.reset(CreateThread(nullptr, m_stackBytes, ThreadMain, this,
                                STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    if (!m_thread) {
        *m_lastError = GetLastError();
        m_wake.reset();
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
    WaitUntilReady();
    m_state = kPosted;
    SetEvent(m_wake.get());
    if (code != kRequestExecute) {
        WaitUntilReady();
    }
    return true;
}

void RequestWorker::Discard() {
    m_thread.reset();
    m_wake.reset();
}

DWORD WINAPI RequestWorker::ThreadMain(void* self) {
    static_cast<RequestWorker*>(self)->Run();
    return 0;
}

void RequestWorker::Run() {
    for (;;) {
        WaitForSingleObject(m_wake.get(), INFINITE);
        ResetEvent(m_wake.get());
        while (m_state == kIdle) {
            OutputDebugStringA("Warning !!! Invalid Call!\n");
            Sleep(kPollMs);
        }
        m_state = kWorking;
        m_handler(m_code, m_result, m_args);
        if (m_code == kRequestStop) {
            m_state = kEnded;
            return;
        }
        m_state = kIdle;
    }
}
