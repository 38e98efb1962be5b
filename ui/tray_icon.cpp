// The settings window's notification-area icon and its menu.

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "ui/window_messages.h"
#include "settings/settings.h"
#include "frame/support_log.h"
#include "texts/coded_message.h"
#include "texts/text_keys.h"
#include "ui/window_text.h"
#include "ui/settings_dialog.h"
#include "ui/tray_menu.h"
#include "ui/window_codes.h"

bool CTavrinDlg::AddTrayIcon() {
    if (m_notifyIcon.added()) {
        return true;
    }
    if (!m_smallIcon) {
        m_smallIcon.reset(LoadProgramIcon(SM_CXSMICON, SM_CYSMICON));
    }
    if (!m_smallIcon) {
        SetDetailCode(tray_detail::kNoIcon);
        return false;
    }
    if (!m_notifyIcon.Add(m_hWnd, kMsgTrayIcon, m_smallIcon.get(),
                          WindowText(text_key::kMaintitle).c_str())) {
        SetDetailCode(tray_detail::kNotAdded);
        return false;
    }
    return true;
}

void CTavrinDlg::OnTrayRetryTimer() {
    m_notifyIcon.OnRetryTimer();
}

// A new taskbar (Explorer restarted or crashed, or late at logon) knows no
// icons: add ours again.
void CTavrinDlg::OnTaskbarCreated() {
    m_notifyIcon.OnTaskbarCreated();
}

bool CTavrinDlg::RemoveTrayIcon() {
    if (!m_notifyIcon.Remove()) {
        SetDetailCode(tray_detail::kNotRemoved);
        return false;
    }
    return true;
}

// Every click re-reads the button mode first, so a mode another program wrote
// since is the one shown and used.
bool CTavrinDlg::ReloadSettingsForClick(const char* detailCode) {
    m_hidden = false;
    LoadSettingsRecord();
    if (!WriteSettings()) {
        ShowSystemError(window_code::kClickNotSaved, detailCode);
        return false;
    }
    return SaveSettings();
}

// The icon speaks version 4: the event is LOWORD(lParam). The context menu
// comes after a right click or the menu key; a double click, or Enter or
// space on the icon selected from the keyboard, opens the window.
LRESULT CTavrinDlg::OnTrayIcon(LPARAM iconEvent) {
    UINT event = LOWORD(iconEvent);
    if (event == WM_LBUTTONDBLCLK || event == NIN_KEYSELECT) {
        if (ReloadSettingsForClick(click_detail::kDoubleClick)) {
            LoadTexts();
            ShowWindow(m_hWnd, SW_SHOW);
            SetForegroundWindow(m_hWnd);
        }
    } else if (event == WM_CONTEXTMENU) {
        if (ReloadSettingsForClick(click_detail::kContextMenu)) {
            ShowTrayMenu();
        }
    }
    ClearMessageShown();
    return 0;
}

void CTavrinDlg::ShowTrayMenu() {
    bool visible = IsWindowVisible(m_hWnd) != FALSE;
    if (visible) {
        ShowWindow(m_hWnd, SW_SHOWNORMAL);
        SetForegroundWindow(m_hWnd);
    }
    HMENU menu = BuildTrayMenu(visible, Settings().record.Setting);
    if (!menu) {
        return;
    }
    POINT cursor;
    GetCursorPos(&cursor);
    SetForegroundWindow(m_hWnd);
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, cursor.x, cursor.y, 0,
                   m_hWnd, nullptr);
    // Without a message after it, a second click on the icon would not close
    // the menu opened from the notification area.
    PostMessageA(m_hWnd, WM_NULL, 0, 0);
    DestroyMenu(menu);
}

void CTavrinDlg::OnModeCommand(WORD mode) {
    SettingsRecord& record = Settings().record;
    WORD previous = record.Setting;
    record.Setting = mode;
    LogLine("tray menu: button mode %u chosen", mode);
    if (!WriteSettings()) {
        // A mode the settings file does not hold would reach the panel while
        // event processes read the old one: keep the old one everywhere.
        record.Setting = previous;
        ShowSystemError(window_code::kModeNotSaved, kModeNotSavedDetail);
        ClearMessageShown();
        return;
    }
    // A hidden window's OK reads the radio buttons; one the user sees keeps
    // what the user chose there.
    if (!IsWindowVisible(m_hWnd)) {
        ShowButtonMode();
    }
    PushChangedSettings();
}
