#include "ui/settings_dialog.h"

#include <string>
#include <utility>

#include "ui/window_codes.h"
#include "ui/window_messages.h"
#include "settings/settings.h"
#include "frame/support_log.h"
#include "frame/win_app.h"
#include "texts/coded_message.h"
#include "texts/language.h"
#include "texts/text_keys.h"
#include "ui/window_text.h"
#include "jobs/settings_push.h"
#include "models/model_types.h"
#include "res/resource.h"
#include "ui/about_dialog.h"
#include "ui/message_filter.h"
#include "device/transport.h"

namespace {

HWND g_settingsWindow = nullptr;

// The window's wait for a scanner another program holds: short enough that
// the window keeps answering; the retry timer pushes once the scanner is
// free.
constexpr uint32_t kWindowLockWaitMs = 100;

// A console control event ends the program the way message 1426 does. It
// arrives on another thread, so it posts instead of ending the dialog itself.
BOOL WINAPI OnConsoleControl(DWORD) {
    if (g_settingsWindow) {
        PostMessageA(g_settingsWindow, kMsgExit, 0, 0);
    }
    return TRUE;
}

void SetItemText(HWND dialog, int id, const char* key) {
    SetDlgItemTextA(dialog, id, WindowText(key).c_str());
}

WORD SelectedButtonMode(HWND dialog) {
    if (IsDlgButtonChecked(dialog, IDC_RADIO_ONEPUSH) == BST_CHECKED) {
        return kOnePush;
    }
    if (IsDlgButtonChecked(dialog, IDC_RADIO_TOUCHFREE) == BST_CHECKED) {
        return kTouchFree;
    }
    return kNotUsed;
}

// A changed custom job switch changes what the window shows.
void PostReloadTexts() {
    if (g_settingsWindow) {
        PostMessageA(g_settingsWindow, kMsgReloadTexts, 0, 0);
    }
}

}  // namespace

// The program icon's image for one of the system's sizes; each slot gets an
// image drawn for it instead of one scaled from another size.
HICON LoadProgramIcon(int widthMetric, int heightMetric) {
    return static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME),
                                         IMAGE_ICON, GetSystemMetrics(widthMetric),
                                         GetSystemMetrics(heightMetric), LR_DEFAULTCOLOR));
}

CTavrinDlg::CTavrinDlg(SettingsWindowHost& host, SettingsWindowStart start)
    : CDialog(IDD_TAVRIN_DIALOG), m_host(host), m_start(std::move(start)) {}

BOOL CTavrinDlg::OnInitDialog() {
    // Loaded here rather than with the object: an icon needs the display,
    // which a process that never shows the dialog does not connect to.
    m_bigIcon.reset(LoadProgramIcon(SM_CXICON, SM_CYICON));
    m_smallIcon.reset(LoadProgramIcon(SM_CXSMICON, SM_CYSMICON));
    CDialog::OnInitDialog();
    AfxGetApp()->m_mainWindow = m_hWnd;
    g_settingsWindow = m_hWnd;
    SetCustomJobSwitchNotice(PostReloadTexts);
    SetPropA(m_hWnd, kSettingsWindowProperty, reinterpret_cast<HANDLE>(1));

    if (HMENU systemMenu = GetSystemMenu(m_hWnd, FALSE)) {
        std::string about = WindowText(text_key::kVersiontitle) + "...";
        AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(systemMenu, MF_STRING, kSysCmdAbout, about.c_str());
    }
    SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon.get()));
    SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon.get()));

    if (m_start.loadTexts) {
        LoadTexts();
    } else {
        SetWindowTextA(m_hWnd, WindowText(text_key::kMaintitle).c_str());
        // OK reads the mode from these buttons, shown or not.
        ShowButtonMode();
    }
    AllowDocumentedMessages(m_hWnd);
    AddTrayIcon();
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    m_stopWatch.Start(m_hWnd, kMsgExit);
    m_hidden = m_start.startHidden;
    RegisterForDeviceChanges();
    TransportSetLockWait(kWindowLockWaitMs);
    Carry(m_keeper.Started(m_start.scannerIdentified));
    return TRUE;
}

void CTavrinDlg::LoadTexts() {
    SetWindowTextA(m_hWnd, WindowText(text_key::kMaintitle).c_str());
    SetItemText(m_hWnd, IDC_SCANBUTTON_GROUP, text_key::kScanButton);
    SetItemText(m_hWnd, IDC_RADIO_ONEPUSH, text_key::kScanButtonRadio1);
    SetItemText(m_hWnd, IDC_RADIO_TOUCHFREE, text_key::kScanButtonRadio2);
    SetItemText(m_hWnd, IDC_RADIO_NOTUSED, text_key::kScanButtonRadio3);
    SetItemText(m_hWnd, IDC_HELP_BUTTON, text_key::kHelp);
    SetItemText(m_hWnd, IDOK, text_key::kOk);
    SetItemText(m_hWnd, IDCANCEL, text_key::kCancel);
    ShowButtonMode();
}

void CTavrinDlg::ShowButtonMode() {
    int selected;
    switch (Settings().record.Setting) {
        case kOnePush:
            selected = IDC_RADIO_ONEPUSH;
            break;
        case kTouchFree:
            selected = IDC_RADIO_TOUCHFREE;
            break;
        default:
            selected = IDC_RADIO_NOTUSED;
            break;
    }
    CheckRadioButton(m_hWnd, IDC_RADIO_ONEPUSH, IDC_RADIO_NOTUSED, selected);
}

void CTavrinDlg::OnSaveAndHide() {
    SettingsRecord& record = Settings().record;
    SettingsRecord saved = record;
    record.App = 3;
    record.Setting = SelectedButtonMode(m_hWnd);
    record.Taskbar = 1;
    LogLine("settings window: OK, button mode %u", record.Setting);
    if (!WriteSettings()) {
        // What was not saved is not used: later pushes keep sending the
        // mode the settings file holds.
        record = saved;
        ShowSystemError(window_code::kOkNotSaved);
        ClearMessageShown();
        return;
    }
    PushChangedSettings();
    if (!AddTrayIcon()) {
        ShowSystemError(window_code::kOkNoTrayIcon);
        ClearMessageShown();
        return;
    }
    ShowWindow(m_hWnd, SW_HIDE);
}

void CTavrinDlg::OnCancelHide() {
    if (!AddTrayIcon()) {
        ShowSystemError(window_code::kCancelNoTrayIcon);
        ClearMessageShown();
        return;
    }
    ShowWindow(m_hWnd, SW_HIDE);
}

// Another program asks for a push; it runs once this answer is back.
LRESULT CTavrinDlg::OnRequestPush() {
    bool jobsExist = FileExists(Settings().jobFile);
    LogLine("push requested by another program");
    PostMessageA(m_hWnd, kMsgPushJobs, 0, 0);
    return jobsExist ? 0 : -1;
}

void CTavrinDlg::OnAppChoice(WORD app) {
    Settings().record.App = app;
    if (!WriteSettings()) {
        ShowSystemError(window_code::kAppChoiceNotSaved);
        ClearMessageShown();
    }
}

bool CTavrinDlg::OnSysCommand(WPARAM command) {
    if ((command & 0xFFF0) != kSysCmdAbout) {
        return false;
    }
    CAboutDlg about(m_hWnd, m_start.executablePath);
    about.DoModal();
    return true;
}

// Minimised, the client area shows the program icon.
bool CTavrinDlg::OnPaintMinimized() {
    if (!IsIconic(m_hWnd)) {
        return false;
    }
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    SendMessageA(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    GetClientRect(m_hWnd, &client);
    int x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, m_bigIcon.get());
    EndPaint(m_hWnd, &paint);
    return true;
}

LRESULT CTavrinDlg::OnShowSettings() {
    if (SaveSettings()) {
        LoadTexts();
        m_hidden = false;
        ShowWindow(m_hWnd, SW_SHOWNORMAL);
        SetForegroundWindow(m_hWnd);
    }
    ClearMessageShown();
    return 0;
}

// Logoff, shutdown, or the Restart Manager closing the program before an
// upgrade replaces its files: the end that message 1426 brings, done before
// the answer because the system may end the process as soon as it has it.
void CTavrinDlg::OnEndSession(bool ending) {
    if (!ending) {
        return;
    }
    // Nobody is there to read a message box any more.
    SuppressMessages();
    m_stopWatch.Stop();
    StopScannerWork();
    KillTimer(m_hWnd, kTrayRetryTimerId);
    RemoveTrayIcon();
    TransportShutdown();
    OnCancel();
}

void CTavrinDlg::OnTimer(UINT_PTR id) {
    if (id == kRetryTimerId) {
        OnRetryTimer();
    } else if (id == kTrayRetryTimerId) {
        OnTrayRetryTimer();
    } else if (id == kAttemptTimerId) {
        OnAttemptTimer();
    }
}

void CTavrinDlg::OnWindowPosChanging(WINDOWPOS* position) {
    if (m_hidden) {
        position->flags &= ~SWP_SHOWWINDOW;
    }
}

bool CTavrinDlg::OnCommand(UINT id) {
    switch (id) {
        case IDOK:
            OnSaveAndHide();
            return true;
        case IDCANCEL:
            OnCancelHide();
            return true;
        case kCmdHelp:
        case kCmdMenuHelp:
            OpenHelpDocument();
            return true;
        case kCmdExit:
            OnCancel();
            return true;
        case kCmdModeOnePush:
            OnModeCommand(kOnePush);
            return true;
        case kCmdModeTouchFree:
            OnModeCommand(kTouchFree);
            return true;
        case kCmdModeNotUsed:
            OnModeCommand(kNotUsed);
            return true;
        case kCmdAppChoice1:
            OnAppChoice(1);
            return true;
        case kCmdAppChoice2:
            OnAppChoice(2);
            return true;
        case IDC_RADIO_ONEPUSH:
        case IDC_RADIO_TOUCHFREE:
        case IDC_RADIO_NOTUSED:
            return true;
    }
    return false;
}

bool CTavrinDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    // The shell broadcasts this registered message when it creates a taskbar.
    static const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    if (message == taskbarCreated && taskbarCreated != 0) {
        OnTaskbarCreated();
        return true;
    }
    switch (message) {
        case WM_COMMAND:
            return OnCommand(LOWORD(wParam));
        case WM_WINDOWPOSCHANGING:
            OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
            // Hidden: default processing with the flag removed. Otherwise the
            // message is taken here without default processing.
            return !m_hidden;
        case WM_SYSCOMMAND:
            return OnSysCommand(wParam);
        case WM_PAINT:
            return OnPaintMinimized();
        case WM_QUERYDRAGICON:
            *result = reinterpret_cast<LRESULT>(m_bigIcon.get());
            return true;
        case kMsgTrayIcon:
            *result = OnTrayIcon(lParam);
            return true;
        case kMsgNothing1392:
        case kMsgNothing1395:
            return true;
        case kMsgPushJobs:
            PushAndRepair(kPushJobs);
            return true;
        case kMsgReloadTexts:
            LoadTexts();
            *result = 1;
            return true;
        case kMsgRequestPush:
            *result = OnRequestPush();
            return true;
        case kMsgShowSettings:
            *result = OnShowSettings();
            return true;
        case kMsgButtonEvent:
            // A process started for a button event hands it over with the
            // event number and model type; a companion program's 1428
            // without them leaves the event in the config file. The answer
            // is 100 whatever happened.
            m_host.TakeButtonEvent(m_hWnd, wParam, lParam);
            *result = kButtonEventTaken;
            return true;
        case kMsgExit:
            OnCancel();
            return true;
        case WM_DEVICECHANGE:
            return OnDeviceChange(wParam, lParam, result);
        case WM_POWERBROADCAST:
            OnPowerBroadcast(wParam);
            return true;
        case WM_TIMER:
            OnTimer(wParam);
            return true;
        case WM_QUERYENDSESSION:
            *result = TRUE;
            return true;
        case WM_ENDSESSION:
            OnEndSession(wParam != FALSE);
            return true;
        case WM_DESTROY:
            SetCustomJobSwitchNotice(nullptr);
            m_stopWatch.Stop();
            g_settingsWindow = nullptr;
            RemovePropA(m_hWnd, kSettingsWindowProperty);
            // Some shells drop an icon together with its window; removing it
            // while the window lives keeps the exit's removal from failing.
            // A failure here leaves the icon marked, and the exit reports it.
            RemoveTrayIcon();
            return false;
    }
    return false;
}
