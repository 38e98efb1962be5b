#pragma once
// The thin application frame: an application object whose InitInstance does
// the work, and the command-line parsing that feeds ParseParam.

#include <windows.h>

class CCommandLineInfo {
public:
    virtual ~CCommandLineInfo() = default;
    // Called once per parameter, in order. param has no leading '/' or '-'
    // when isFlag is set.
    virtual void ParseParam(const char* param, BOOL isFlag, BOOL isLast) = 0;
};

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Base initialisation. The common controls are enabled by the first
    // dialog (EnableCommonControls), so that a process that shows none never
    // loads them.
    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // Walks the process's command line (without the program name) through
    // info.ParseParam.
    void ParseCommandLine(CCommandLineInfo& info);

    HINSTANCE m_hInstance;
    HWND m_mainWindow = nullptr;  // the main window while it exists
};

// Loads the common controls and registers their classes, once per process;
// false when they are not available.
bool EnableCommonControls();

CWinApp* AfxGetApp();
HWND AfxGetMainWnd();

// Splits a command line the way the C runtime does for argv and hands each
// parameter after the program name to info.
void ParseCommandLineText(const char* commandLine, CCommandLineInfo& info);

// Entry used by WinMain: InitInstance, then ExitInstance, whose result is the
// process exit code. There is no message loop of the frame's own: a program
// built on it runs its window modally inside InitInstance.
int AfxWinMain(CWinApp& app);
