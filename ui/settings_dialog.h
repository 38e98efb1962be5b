#pragma once
// The settings window: the program's only main window and the receiver of its
// inter-process messages. OK, Cancel and the close box only hide it.

#include <windows.h>
#include <shellapi.h>

#include "frame/dialog.h"

class CTavrinDlg : public CDialog {
public:
    CTavrinDlg();

    bool AddTrayIcon();
    bool RemoveTrayIcon();

    HICON m_hIcon = nullptr;  // big and small window icon, loaded by OnInitDialog
    HICON m_trayIcon = nullptr;
    int m_trayIconAdded = 0;
    NOTIFYICONDATAA m_trayData = {};
    CControl m_helpButton;
    int m_hidden = 1;  // while 1 the window cannot become visible
    UINT_PTR m_retryTimer = 0;
    int m_identifiedAtStart = 0;
    bool m_resumeHandled = false;  // the panel was refreshed for this wake

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(bool saveAndValidate) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void LoadTexts();
    void OnOk();
    void OnCancelHide();
    LRESULT OnShowSettings();
    LRESULT OnRequestPush();
    void OnAppChoice(WORD app);
    bool OnCommand(UINT id);
    bool OnSysCommand(WPARAM command);
    void OnWindowPosChanging(WINDOWPOS* position);
    bool OnPaintMinimized();

    // Tray icon and menu (tray_icon.cpp).
    LRESULT OnTrayIcon(LPARAM mouseMessage);
    void OnTaskbarCreated();
    bool ReloadSettingsForClick(const char* detailCode);
    void ShowTrayMenu();
    void OnModeCommand(WORD mode);
    // The settings push after a change the user made, for scanners whose
    // panel the program drives.
    void PushChangedSettings();

    // Scanner arrival, resume and the retry timer (device_watch.cpp).
    void RegisterForDeviceChanges();
    void StartRetryTimer();
    void StopRetryTimer();
    bool OnDeviceChange(WPARAM event, LPARAM data, LRESULT* result);
    void OnPowerBroadcast(WPARAM event);
    void OnRetryTimer();
};

// The tray icon's popup menu: mode items grayed while the window is visible,
// otherwise the current mode checked. The caller destroys it.
HMENU BuildTrayMenu(bool windowVisible, WORD setting);
