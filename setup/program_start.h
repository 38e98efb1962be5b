#pragma once
// Starts Tavrin.exe /HideUI after installation with the desktop user's normal
// rights, never from an elevated context: an elevated resident would not
// receive the messages of the user's other programs and would start every
// capture program elevated.

enum class StartRoute {
    kThroughShell,  // the desktop's shell starts it, with the shell's own token
    kDirect,        // this process starts it, with its own token
    kNone,          // nothing starts it now; the startup shortcut will at logon
};

// Through the interactive desktop's shell whenever there is one. Without it,
// only a process that is not elevated (its token is the user's normal one)
// starts the program itself; an elevated one, or SYSTEM in session 0, starts
// nothing.
StartRoute ChooseStartRoute(bool desktopShellFound, bool elevated);

// Whether this process's token is elevated; true when that cannot be read.
bool ProcessIsElevated();

// Starts the program at programPath with "/HideUI" in its own folder by the
// route above; an exit code (done also when the route is to start nothing).
int StartProgram(const char* programPath);
