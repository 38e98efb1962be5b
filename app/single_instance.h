#pragma once
// The single-instance mutexes, named in ui/window_messages.h. Other programs
// test for the global one by its name, and every logged-on user's copy must be
// able to open it, whoever created it first.

#include <windows.h>

#include <string>

// SYSTEM and administrators have full access; every logged-on user may wait
// on it and query it; the creator's owner rights go no further.
constexpr char kInstanceMutexSecurity[] =
    "D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x00100001;;;AU)(A;;0x00100001;;;OW)";

struct InstanceMutex {
    HANDLE handle = nullptr;  // to be kept open for the life of the process; may be null
    bool existed = false;     // another copy created it first
};

// The system calls the creation makes; a test puts its own in their place to
// show a refusal that its system would not give.
struct InstanceMutexCalls {
    HANDLE(WINAPI* create)(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR) = CreateMutexA;
    HANDLE(WINAPI* open)(DWORD, BOOL, LPCSTR) = OpenMutexA;
};

// Creates the mutex, or opens it when it exists. A mutex whose security
// refuses us exists all the same: it is then opened for waiting only, and a
// handle that cannot be had at all counts as an existing mutex too.
InstanceMutex CreateInstanceMutex(const std::string& name,
                                  const InstanceMutexCalls& calls = InstanceMutexCalls{});
