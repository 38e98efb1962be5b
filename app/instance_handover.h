#pragma once
// A start without switch hands over to the running instance, which shows its
// settings window.

#include <windows.h>

// The system calls the hand-over makes; a test puts its own in their place to
// see their order.
struct HandoverCalls {
    BOOL(WINAPI* allowForeground)(DWORD processId) = AllowSetForegroundWindow;
    LRESULT(WINAPI* send)(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = SendMessageA;
};

// Sends message 1427 to the running instance's window, synchronously. The
// foreground belongs to this process, just started by the user; the system's
// foreground lock refuses it to the resident unless we pass it on first.
void ShowRunningInstance(HWND window, const HandoverCalls& calls = HandoverCalls{});
