#pragma once
// The lock every process takes around its work on an emulator folder's files
// and state. It lives in the folder's shared section, so taking and leaving
// it costs no call into the system unless another thread holds it: a waiter
// sleeps on the folder's wake event, which the holder sets as it leaves.
//
// A holder that died with the lock (its process, or its thread in this
// process, ended) is found by a waiter whose wait timed out, and the waiter
// takes the lock over; the state's two slots keep what it left whole.

#include <windows.h>

namespace sim {

// The lock's words in the section; all zero is a free lock.
struct LockWords {
    volatile LONG owner;    // process id of the holder, 0 when free
    volatile LONG thread;   // the holder's thread id
    volatile LONG waiters;  // threads waiting for the wake event
};

enum class LockTaken { kTaken, kNested, kFailed };

// kNested when this thread already holds it (sessions nest): the caller then
// leaves it alone.
LockTaken AcquireFilesLock(LockWords* words, HANDLE wake);
void ReleaseFilesLock(LockWords* words, HANDLE wake);

}  // namespace sim
