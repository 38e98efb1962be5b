#pragma once
// A step run on a thread of its own and waited for a bounded time: a side
// that forgets to signal leaves the step waiting, and the test fails instead
// of hanging the run (the stuck thread is left behind).

#include <windows.h>

#include <functional>

namespace devicetest {

constexpr DWORD kSignalBoundMs = 10000;

class StepThread {
public:
    explicit StepThread(std::function<void()> step) : step_(std::move(step)) {
        thread_ = CreateThread(nullptr, 0, Main, this, 0, nullptr);
    }
    ~StepThread() {
        // A step still running keeps this object: it is left behind with it.
        if (thread_ && WaitForSingleObject(thread_, 0) != WAIT_OBJECT_0) {
            return;
        }
        if (thread_) {
            CloseHandle(thread_);
        }
    }
    StepThread(const StepThread&) = delete;
    StepThread& operator=(const StepThread&) = delete;

    bool EndsWithin(DWORD boundMs) const {
        return thread_ && WaitForSingleObject(thread_, boundMs) == WAIT_OBJECT_0;
    }
    bool Running() const { return thread_ && WaitForSingleObject(thread_, 0) == WAIT_TIMEOUT; }

private:
    static DWORD WINAPI Main(void* self) {
        static_cast<StepThread*>(self)->step_();
        return 0;
    }

    std::function<void()> step_;
    HANDLE thread_ = nullptr;
};

// Runs the step and waits for it at most boundMs.
inline bool RunsWithin(DWORD boundMs, std::function<void()> step) {
    auto* thread = new StepThread(std::move(step));
    bool ended = thread->EndsWithin(boundMs);
    if (ended) {
        delete thread;
    }
    return ended;
}

}  // namespace devicetest
