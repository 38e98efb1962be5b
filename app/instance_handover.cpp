#include "app/instance_handover.h"

#include "ui/window_messages.h"

void ShowRunningInstance(HWND window, const HandoverCalls& calls) {
    DWORD processId = 0;
    if (GetWindowThreadProcessId(window, &processId) && processId) {
        calls.allowForeground(processId);
    }
    calls.send(window, kMsgShowSettings, 0, 0);
}
