#pragma once
// The application object: decides the run mode, keeps one resident instance,
// and either runs the settings window or hands over and quits.

#include <windows.h>

#include <string>

#include "app/command_line.h"
#include "frame/owners.h"
#include "frame/fixed_path.h"
#include "frame/win_app.h"
#include "ui/settings_dialog.h"

enum RunMode : int { kRunEvent = 1, kRunNormal = 2, kRunHidden = 3 };

class CTavrinApp : public CWinApp, public SettingsWindowHost {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;

    void TakeButtonEvent(HWND window, WPARAM eventNumber, LPARAM scannerCode) override;
    void EnterNormalRun() override;

    // Fills m_otherInstance with the window of a running instance, if any.
    void FindRunningInstance();
    bool CreateStartupShortcut();

    // The language texts, the settings record and the codes are kept by their
    // own subsystems (Language(), Settings(), Codes()).
    HandleOwner m_mutex;         // single-instance mutex, held for the life of the process
    HandleOwner m_sessionMutex;  // the same for this logon session only
    int m_eventNumber = 0;
    int m_scannerCode = 0;
    int m_eventAccepted = 0;
    CMirelCmdLine m_cmdLine;
    std::string m_startupShortcutPath;
    std::string m_executablePath;
    std::string m_programFolder;  // without the closing backslash, as the shell shows folders
    HWND m_otherInstance = nullptr;
    int m_runMode = kRunNormal;

private:
    // Empty when the common Startup folder cannot be located.
    void ComputeStartupShortcutPath();
};

CTavrinApp& TheApp();

// Does a window title begin with the main title? Case-insensitive,
// multibyte-aware; empty titles never match.
bool TitleBeginsWith(const char* title, const std::string& mainTitle);
