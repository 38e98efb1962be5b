// TavrinSetupHelper.exe: the steps of the setup package that Windows Installer
// cannot do with its own tables. The package runs it as custom actions:
//
//   register        registers Tavrin.exe beside this program with the still-image
//                   service, so a scanner button starts it
//   unregister      removes that registration
//   stop            ends every running copy of Tavrin.exe beside this program
//                   and waits until they have exited
//   start           starts Tavrin.exe beside this program, hidden, with the
//                   desktop user's normal rights
//   remove-shortcut deletes the startup shortcut
//
// Exit codes in setup/helper_exit.h. The resident program reads no switch but
// /HideUI, so this work lives here and not in Tavrin.exe.

#include <windows.h>

#include <cstdlib>

#include "frame/crash_dump.h"
#include "frame/fixed_path.h"
#include "frame/support_log.h"
#include "setup/helper_exit.h"
#include "setup/launch_registration.h"
#include "setup/program_path.h"
#include "setup/program_start.h"
#include "setup/program_stop.h"
#include "setup/startup_shortcut.h"

namespace {

// A copy that sees the stop event removes its tray icon and exits at once;
// this bounds the wait for one that does not.
constexpr DWORD kExitWaitMs = 20000;

bool IsCommand(const char* command) {
    return __argc == 2 && lstrcmpiA(__argv[1], command) == 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    InstallCrashHandler();
    if (__argc == 2) {
        LogLine("setup helper: %s", __argv[1]);
    }
    if (IsCommand("unregister")) {
        return UnregisterLaunch();
    }
    if (IsCommand("remove-shortcut")) {
        return RemoveStartupShortcut();
    }
    PathBuffer program = "";
    bool besideFound = ProgramBesideHelper(program);
    if (IsCommand("stop")) {
        return besideFound ? StopProgram(program, kExitWaitMs) : kFailed;
    }
    if (IsCommand("register")) {
        return besideFound ? RegisterLaunch(program) : kFailed;
    }
    if (IsCommand("start")) {
        return besideFound ? StartProgram(program) : kFailed;
    }
    return kUsage;
}
