#include "sim/files_lock.h"

#include "sim/sim_files.h"

namespace sim {

namespace {

// How long a waiter sleeps before it looks whether the holder still lives.
constexpr DWORD kHolderCheckMs = 500;

bool Ended(HANDLE handle) {
    // A handle that cannot be had belongs to something already gone.
    return !handle || WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
}

bool HolderGone(LONG owner, LONG thread) {
    if (owner == 0) {
        return false;
    }
    if (static_cast<DWORD>(owner) == GetCurrentProcessId()) {
        // A thread of this process that ended holding it (at exit, the other
        // threads end before the modules are unloaded).
        HandleOwner holder(OpenThread(SYNCHRONIZE, FALSE, static_cast<DWORD>(thread)));
        return thread != 0 && Ended(holder.get());
    }
    HandleOwner holder(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(owner)));
    return Ended(holder.get());
}

}  // namespace

LockTaken AcquireFilesLock(LockWords* words, HANDLE wake) {
    LONG self = static_cast<LONG>(GetCurrentProcessId());
    LONG thread = static_cast<LONG>(GetCurrentThreadId());
    if (words->owner == self && words->thread == thread) {
        return LockTaken::kNested;
    }
    while (InterlockedCompareExchange(&words->owner, self, 0) != 0) {
        // Counted as a waiter before the second try, so a holder leaving in
        // between sees the waiter and sets the event.
        InterlockedIncrement(&words->waiters);
        if (InterlockedCompareExchange(&words->owner, self, 0) == 0) {
            InterlockedDecrement(&words->waiters);
            break;
        }
        DWORD wait = WaitForSingleObject(wake, kHolderCheckMs);
        InterlockedDecrement(&words->waiters);
        if (wait == WAIT_FAILED) {
            return LockTaken::kFailed;
        }
        if (wait == WAIT_TIMEOUT) {
            LONG owner = words->owner;
            LONG holderThread = words->thread;
            if (HolderGone(owner, holderThread) &&
                InterlockedCompareExchange(&words->owner, self, owner) == owner) {
                break;
            }
        }
    }
    words->thread = thread;
    return LockTaken::kTaken;
}

void ReleaseFilesLock(LockWords* words, HANDLE wake) {
    words->thread = 0;
    InterlockedExchange(&words->owner, 0);
    if (InterlockedCompareExchange(&words->waiters, 0, 0) > 0) {
        SetEvent(wake);
    }
}

}  // namespace sim
