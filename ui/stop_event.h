#pragma once
// The event that ends every running copy, in every session, before the setup
// package removes or replaces the program's files (kStopEventName).

#include <windows.h>

#include "frame/owners.h"

// Creates or opens the stop event and, once it is set, posts a message to a
// window from a thread of the system's pool. Stops waiting when it goes out
// of scope.
class StopEventWatch {
public:
    StopEventWatch() = default;
    ~StopEventWatch() { Stop(); }
    StopEventWatch(const StopEventWatch&) = delete;
    StopEventWatch& operator=(const StopEventWatch&) = delete;

    // False when the event can be neither created nor opened for waiting.
    bool Start(HWND window, UINT message);
    // Returns once no call of the wait is running any more.
    void Stop();

private:
    static VOID CALLBACK OnSet(PVOID self, BOOLEAN timedOut);

    HandleOwner m_event;
    HANDLE m_wait = nullptr;
    HWND m_window = nullptr;
    UINT m_message = 0;
};

// The stop event with its security, created or, when it exists, opened; when
// its security refuses more, opened for waiting only. Null when neither works.
HANDLE OpenStopEvent();
