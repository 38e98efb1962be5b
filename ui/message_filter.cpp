#include "ui/message_filter.h"

#include "frame/owners.h"
#include "ui/window_messages.h"

bool IsTokenElevated(HANDLE token) {
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    if (!GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size)) {
        return false;
    }
    return elevation.TokenIsElevated != 0;
}

bool AllowDocumentedMessages(HWND window) {
    HandleOwner token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.out()) ||
        !IsTokenElevated(token.get())) {
        return true;
    }
    const UINT messages[] = {kMsgExit, kMsgShowSettings, kMsgButtonEvent, kMsgRequestPush,
                             RegisterWindowMessageA("TaskbarCreated")};
    bool allowed = true;
    for (UINT message : messages) {
        if (message != 0 && !ChangeWindowMessageFilterEx(window, message, MSGFLT_ALLOW, nullptr)) {
            allowed = false;
        }
    }
    return allowed;
}
