#pragma once
// The application object: decides the run mode, keeps one resident instance,
// and either runs the settings window or hands over and quits.

#include <windows.h>

#include <string>

#include "app/command_line.h"
#include "app/run_mode.h"
#include "frame/owners.h"
#include "frame/fixed_path.h"
#include "frame/win_app.h"
#include "ui/settings_dialog.h"

class CTavrinApp : public CWinApp, public SettingsWindowHost {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;

    void TakeButtonEvent(HWND window, WPARAM eventNumber, LPARAM modelType) override;

private:
    // The settings window of a running instance in this session, if any.
    HWND FindRunningInstance();
    // Empty when the common Startup folder cannot be located.
    void ComputeStartupShortcutPath();
    bool CreateStartupShortcut();

    // The language texts, the settings record and the codes are kept by their
    // own subsystems (Language(), Settings(), Codes()).
    HandleOwner m_mutex;         // single-instance mutex, held for the life of the process
    HandleOwner m_sessionMutex;  // the same for this logon session only
    CMirelCmdLine m_cmdLine;
    std::string m_startupShortcutPath;
    std::string m_executablePath;
    std::string m_programFolder;  // without the closing backslash, as the shell shows folders
};

// Does a window title begin with the main title? Case-insensitive,
// multibyte-aware; empty titles never match.
bool TitleBeginsWith(const char* title, const std::string& mainTitle);
