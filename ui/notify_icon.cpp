#include "ui/notify_icon.h"

// The whole record of this system version: version 4 wants it, and the
// 32-bit program sends 508 bytes (the version-3 layout plus the balloon icon).
constexpr DWORD kRecordSize = sizeof(NOTIFYICONDATAA);
#if !defined(_WIN64)
static_assert(kRecordSize == 508, "notification-icon record with the balloon icon");
#endif
static_assert(sizeof(NOTIFYICONDATAA::szTip) == 128, "tooltip holds 127 characters");

namespace {

constexpr UINT kIconId = 0;

}  // namespace

NotifyIcon::NotifyIcon(UINT_PTR retryTimer, ShellNotify notify)
    : m_retryTimer(retryTimer), m_notify(notify) {}

bool NotifyIcon::Add(HWND owner, UINT callbackMessage, HICON icon, const char* tip) {
    if (m_added) {
        return true;
    }
    m_data = NOTIFYICONDATAA{};
    m_data.cbSize = kRecordSize;
    m_data.hWnd = owner;
    m_data.uID = kIconId;
    m_data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_data.uCallbackMessage = callbackMessage;
    m_data.hIcon = icon;
    lstrcpynA(m_data.szTip, tip, sizeof(m_data.szTip));
    m_filled = true;
    return AddRecord();
}

bool NotifyIcon::AddRecord() {
    // A shell that timed out may have added the icon all the same: then
    // modifying it succeeds.
    if (m_notify(NIM_ADD, &m_data) != TRUE && m_notify(NIM_MODIFY, &m_data) != TRUE) {
        SetTimer(m_data.hWnd, m_retryTimer, kRetryMs, nullptr);
        return false;
    }
    KillTimer(m_data.hWnd, m_retryTimer);
    m_added = true;
    NOTIFYICONDATAA version = m_data;
    version.uVersion = NOTIFYICON_VERSION_4;
    m_notify(NIM_SETVERSION, &version);
    return true;
}

void NotifyIcon::OnRetryTimer() {
    if (m_added || !m_filled) {
        if (m_filled) {
            KillTimer(m_data.hWnd, m_retryTimer);
        }
        return;
    }
    AddRecord();
}

void NotifyIcon::OnTaskbarCreated() {
    if (!m_filled) {
        return;
    }
    m_added = false;
    AddRecord();
}

bool NotifyIcon::Remove() {
    if (m_filled) {
        KillTimer(m_data.hWnd, m_retryTimer);
    }
    if (!m_added) {
        return true;
    }
    if (!m_notify(NIM_DELETE, &m_data)) {
        return false;
    }
    m_added = false;
    return true;
}
