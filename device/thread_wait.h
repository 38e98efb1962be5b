#pragma once
// How one of the program's threads waits for another: it sleeps on an event
// that the other side sets when it is done. A sleep of 1 ms lasts a whole
// timer tick (about 15.6 ms) on Windows, so no wait polls. Each wait that has
// to sleep is counted for the trace; a wake-up that finds its condition still
// unmet counts as a polled wait.

#include <windows.h>

#include "frame/step_trace.h"

// Until the event (or process, or thread) is signalled.
inline void WaitForSignal(HANDLE event) {
    if (WaitForSingleObject(event, 0) == WAIT_OBJECT_0) {
        return;
    }
    CountWait(WaitKind::kSignalled);
    WaitForSingleObject(event, INFINITE);
}

// Until done() holds; the other side sets the event each time it may have
// come to hold.
template <typename Done>
void WaitForSignal(HANDLE event, Done done) {
    if (done()) {
        return;
    }
    CountWait(WaitKind::kSignalled);
    for (;;) {
        WaitForSingleObject(event, INFINITE);
        if (done()) {
            return;
        }
        CountWait(WaitKind::kPolled);
    }
}
