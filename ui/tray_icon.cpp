// The settings window's notification-area icon and its menu.

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "ui/window_messages.h"
#include "settings/settings.h"
#include "frame/support_log.h"
#include "texts/coded_message.h"
#include "texts/language.h"
#include "res/resource.h"
#include "ui/settings_dialog.h"
#include "ui/tray_menu.h"

// The version-3 record: the layout the shell has understood since Windows XP.
constexpr DWORD kTrayRecordSize = NOTIFYICONDATAA_V3_SIZE;
#if !defined(_WIN64)
static_assert(kTrayRecordSize == 504, "version-3 notification-icon record");
#endif
static_assert(sizeof(NOTIFYICONDATAA::szTip) == 128, "tooltip holds 127 characters");

namespace {

constexpr UINT kTrayIconId = 0;

}  // namespace

bool CTavrinDlg::AddTrayIcon() {
    if (m_trayIconAdded == 1) {
        return true;
    }
    m_trayIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME));
    if (!m_trayIcon) {
        SetDetailCode("1001");
        return false;
    }
    m_trayData = NOTIFYICONDATAA{};
    m_trayData.cbSize = kTrayRecordSize;
    m_trayData.hWnd = m_hWnd;
    m_trayData.uID = kTrayIconId;
    m_trayData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_trayData.uCallbackMessage = kMsgTrayIcon;
    m_trayData.hIcon = m_trayIcon;
    lstrcpynA(m_trayData.szTip, GetLangText("Maintitle").c_str(), sizeof(m_trayData.szTip));
    if (Shell_NotifyIconA(NIM_ADD, &m_trayData) != TRUE) {
        SetDetailCode("1002");
        return false;
    }
    m_trayIconAdded = 1;
    return true;
}

// A new taskbar (Explorer restarted or crashed) knows no icons: add ours again.
void CTavrinDlg::OnTaskbarCreated() {
    if (m_trayIconAdded == 1) {
        m_trayIconAdded = 0;
        AddTrayIcon();
    }
}

bool CTavrinDlg::RemoveTrayIcon() {
    if (m_trayIconAdded == 0) {
        return true;
    }
    if (!Shell_NotifyIconA(NIM_DELETE, &m_trayData)) {
        SetDetailCode("1003");
        return false;
    }
    m_trayIconAdded = 0;
    return true;
}

// Every click re-reads the button mode first, so a mode another program wrote
// since is the one shown and used.
bool CTavrinDlg::ReloadSettingsForClick(const char* detailCode) {
    m_hidden = 0;
    m_host.EnterNormalRun();
    LoadSettingsRecord();
    if (!WriteSettings()) {
        SetDetailCode(detailCode);
        ShowSystemError("1009");
        return false;
    }
    return SaveSettings();
}

LRESULT CTavrinDlg::OnTrayIcon(LPARAM mouseMessage) {
    if (mouseMessage == WM_LBUTTONDBLCLK) {
        if (ReloadSettingsForClick("1001")) {
            LoadTexts();
            ShowWindow(m_hWnd, SW_SHOW);
            SetForegroundWindow(m_hWnd);
        }
    } else if (mouseMessage == WM_RBUTTONDOWN) {
        if (ReloadSettingsForClick("1003")) {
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
    DestroyMenu(menu);
}

void CTavrinDlg::OnModeCommand(WORD mode) {
    Settings().record.Setting = mode;
    LogLine("tray menu: button mode %u chosen", mode);
    if (!WriteSettings()) {
        SetDetailCode("0001");
        ShowSystemError("1007");
        ClearMessageShown();
    }
    PushChangedSettings();
}
