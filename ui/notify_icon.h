#pragma once
// The program's icon in the notification area, kept there: an add the shell
// refuses (Explorer still busy at logon, or not there yet) is retried on a
// timer of the owner window until it succeeds, and a new taskbar gets the icon
// again. The icon speaks version 4, so keyboard selection and the context-menu
// key reach it: the callback's LOWORD(lParam) is the event (WM_CONTEXTMENU,
// NIN_SELECT, NIN_KEYSELECT, mouse messages), HIWORD(lParam) the icon id.

#include <windows.h>
#include <shellapi.h>

class NotifyIcon {
public:
    using ShellNotify = BOOL(WINAPI*)(DWORD command, PNOTIFYICONDATAA data);

    // retryTimer: the owner window's timer id for the retries.
    NotifyIcon(UINT_PTR retryTimer, ShellNotify notify = Shell_NotifyIconA);

    // Fills the record and asks the shell to add the icon; true once it is
    // there. On a refusal the retry timer runs and false is returned.
    bool Add(HWND owner, UINT callbackMessage, HICON icon, const char* tip);
    // The retry timer fired: adds the record again, or waits for the next.
    void OnRetryTimer();
    // A new taskbar knows no icons: adds ours again, whether or not it had
    // been added.
    void OnTaskbarCreated();
    // Removes the icon; false when the shell refused (it stays marked).
    bool Remove();
    bool added() const { return m_added; }

    static constexpr UINT kRetryMs = 2000;

private:
    bool AddRecord();

    UINT_PTR m_retryTimer;
    ShellNotify m_notify;
    NOTIFYICONDATAA m_data = {};
    bool m_filled = false;
    bool m_added = false;
};
