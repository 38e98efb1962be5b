#pragma once
// The settings window: the program's only main window and the receiver of its
// inter-process messages. OK, Cancel and the close box only hide it.

#include <windows.h>
#include <shellapi.h>

#include <deque>
#include <string>

#include "frame/dialog.h"
#include "frame/owners.h"
#include "jobs/identify_attempts.h"
#include "jobs/settings_push.h"
#include "models/model_types.h"
#include "ui/notify_icon.h"
#include "ui/stop_event.h"

// What the settings window asks of the program that runs it.
class SettingsWindowHost {
public:
    // Message 1428: carry out the button event another instance handed over.
    virtual void TakeButtonEvent(HWND window, WPARAM eventNumber, LPARAM modelType) = 0;
    // The user brought the window or its menu up: the program runs normally
    // from now on.
    virtual void EnterNormalRun() = 0;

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

    bool AddTrayIcon();
    bool RemoveTrayIcon();

    // The window's icons at the system's sizes, loaded by OnInitDialog; the
    // small one is also the notification-area icon.
    IconOwner m_bigIcon;
    IconOwner m_smallIcon;
    CControl m_helpButton;
    int m_hidden = 1;  // while 1 the window cannot become visible
    UINT_PTR m_retryTimer = 0;
    bool m_resumeHandled = false;  // the panel was refreshed for this wake
    StopEventWatch m_stopWatch;    // the setup package ends every copy through it

    static constexpr UINT_PTR kRetryTimerId = 100;      // identification retry
    static constexpr UINT_PTR kTrayRetryTimerId = 101;  // notification-area icon add retry
    static constexpr UINT_PTR kAttemptTimerId = 102;    // next arrival or resume attempt
    NotifyIcon m_notifyIcon{kTrayRetryTimerId};

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(bool saveAndValidate) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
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
    LRESULT OnTrayIcon(LPARAM iconEvent);
    void OnTaskbarCreated();
    void OnTrayRetryTimer();
    bool ReloadSettingsForClick(const char* detailCode);
    void ShowTrayMenu();
    void OnModeCommand(WORD mode);
    // The settings push after a change the user made, for scanners whose
    // panel the program drives.
    void PushChangedSettings();

    // Scanner arrival, resume and the retry timer (device_watch.cpp).
    // Work for the scanner that arrives while arrival or resume attempts
    // run waits for their end and then runs in the order it came, so the
    // scanner gets what it got when the attempts held the window.
    enum class ScannerWork { kDeviceChange, kPower, kRetry, kPush, kPushChanged };
    struct DeferredWork {
        ScannerWork work;
        WPARAM argument;  // the event, or the push kind
    };
    void RegisterForDeviceChanges();
    void StartRetryTimer();
    void StopRetryTimer();
    // Every push but the arrival's: the retry timer follows one that left
    // the panel of a known scanner short or found it held.
    void PushAndRepair(PushKind kind);
    bool OnDeviceChange(WPARAM event, LPARAM data, LRESULT* result);
    void OnPowerBroadcast(WPARAM event);
    void OnRetryTimer();
    void OnAttemptTimer();
    // True when the work was kept for after the attempts.
    bool DeferWhileAttempting(ScannerWork work, WPARAM argument);
    void RunDeferredWork();
    void StopAttempts();
    bool TakeDeviceChange(WPARAM event, LRESULT* result);
    void TakePowerBroadcast(WPARAM event);
    bool RunAttempt(LRESULT* result);
    bool AfterIdentification(ModelType previous, LRESULT* result);
    void RetryNow();

    SettingsWindowHost& m_host;
    SettingsWindowStart m_start;
    IdentifyAttempts m_attempts;
    ModelType m_modelBeforeArrival = 0;
    std::deque<DeferredWork> m_deferred;
};
