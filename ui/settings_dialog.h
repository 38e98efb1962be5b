#pragma once
// The settings window: the program's only main window and the receiver of its
// inter-process messages. OK, Cancel and the close box only hide it.

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "frame/dialog.h"
#include "frame/owners.h"
#include "jobs/scanner_keeper.h"
#include "jobs/settings_push.h"
#include "ui/notify_icon.h"
#include "ui/stop_event.h"

// What the settings window asks of the program that runs it.
class SettingsWindowHost {
public:
    // Message 1428: carry out the button event another instance handed over.
    virtual void TakeButtonEvent(HWND window, WPARAM eventNumber, LPARAM modelType) = 0;

protected:
    ~SettingsWindowHost() = default;
};

// The state the settings window starts from.
struct SettingsWindowStart {
    bool loadTexts = true;           // started normally: fill in the controls at once
    bool startHidden = false;        // the hide switch: the window stays hidden until asked
    bool scannerIdentified = false;  // false starts the retry timer
    std::string executablePath;      // whose version the About box shows
};

// The program icon (resource 128) at the size of a system metric pair
// (SM_CXICON/SM_CYICON, SM_CXSMICON/SM_CYSMICON); null when it cannot be loaded.
HICON LoadProgramIcon(int widthMetric, int heightMetric);

class CTavrinDlg : public CDialog {
public:
    CTavrinDlg(SettingsWindowHost& host, SettingsWindowStart start);

    // At the program's end; false, with the detail code set, when the shell
    // kept the icon.
    bool RemoveTrayIcon();

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    static constexpr UINT_PTR kRetryTimerId = 100;      // identification retry
    static constexpr UINT_PTR kTrayRetryTimerId = 101;  // notification-area icon add retry
    static constexpr UINT_PTR kAttemptTimerId = 102;    // next arrival or resume attempt

    void LoadTexts();
    // Selects the radio button of the button mode in memory.
    void ShowButtonMode();
    void OnSaveAndHide();
    void OnCancelHide();
    LRESULT OnShowSettings();
    LRESULT OnRequestPush();
    void OnAppChoice(WORD app);
    bool OnCommand(UINT id);
    bool OnSysCommand(WPARAM command);
    void OnWindowPosChanging(WINDOWPOS* position);
    bool OnPaintMinimized();
    void OnEndSession(bool ending);
    void OnTimer(UINT_PTR id);

    // Tray icon and menu (tray_icon.cpp).
    bool AddTrayIcon();
    LRESULT OnTrayIcon(LPARAM iconEvent);
    void OnTaskbarCreated();
    void OnTrayRetryTimer();
    bool ReloadSettingsForClick(const char* detailCode);
    void ShowTrayMenu();
    void OnModeCommand(WORD mode);

    // Scanner arrival, resume, the retry timer and pushes (device_watch.cpp):
    // the keeper decides, these carry out its orders.
    void RegisterForDeviceChanges();
    // Carries out the keeper's orders until it has none; true when a
    // settings read after a new scanner failed (and was reported).
    bool Carry(KeeperOrder order);
    void PushAndRepair(PushKind kind);
    // The settings push after a change the user made, for scanners whose
    // panel the program drives.
    void PushChangedSettings();
    bool OnDeviceChange(WPARAM event, LPARAM data, LRESULT* result);
    void OnPowerBroadcast(WPARAM event);
    void OnRetryTimer();
    void OnAttemptTimer();
    void StopScannerWork();

    SettingsWindowHost& m_host;
    SettingsWindowStart m_start;
    // The window's icons at the system's sizes, loaded by OnInitDialog; the
    // small one is also the notification-area icon.
    IconOwner m_bigIcon;
    IconOwner m_smallIcon;
    bool m_hidden = true;        // while true the window cannot become visible
    StopEventWatch m_stopWatch;  // the setup package ends every copy through it
    NotifyIcon m_notifyIcon{kTrayRetryTimerId};
    ScannerKeeper m_keeper;
};
