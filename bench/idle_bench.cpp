// The resident program idle on an identified scanner with its monitor
// running, beside the reference dialog program. bench/run counts their
// threads' context switches and private memory from Linux; these start and
// end the two programs.

#include "bench/benches.h"

#include <shlobj.h>

#include <cstdio>
#include <string>

#include "ui/window_messages.h"
#include "bench/bench_util.h"
#include "sim/sim_control.h"
#include "tests/e2e/driver/e2e_driver.h"

namespace bench {

namespace {

constexpr DWORD kWaitMs = 20000;
constexpr char kTitle[] = "Tavrin Panel";
constexpr char kDialogTitle[] = "Tavrin Bench Dialog";

bool Fail(const std::string& what) {
    std::fprintf(stderr, "idle bench: %s\n", what.c_str());
    return false;
}

std::string Root() {
    return WorkFolder() + "\\idle";
}

// Starts a program that outlives the bench and waits for its window.
bool StartWithWindow(const std::string& commandLine, const char* title) {
    HANDLE process = StartProcess(commandLine);
    if (!process) {
        return Fail("cannot start " + commandLine);
    }
    HWND window = e2e::WaitForWindow(title, kWaitMs, GetProcessId(process));
    CloseHandle(process);
    if (!window) {
        return Fail(std::string("no window \"") + title + "\"");
    }
    e2e::SettleModalDialog(window);
    return true;
}

}  // namespace

bool StartIdlePrograms() {
    e2e::RemoveTree(Root());
    SHCreateDirectoryExA(nullptr, Root().c_str(), nullptr);
    SetEnvironmentVariableA("TAVRIN_SIM_DIR", (Root() + "\\sim").c_str());
    e2e::ResetMachine();
    std::string error;
    if (!e2e::InstallProgram() || !InstallBrisko(&error)) {
        return Fail("cannot install the program and its scanner " + error);
    }
    return StartWithWindow("\"" + e2e::InstalledExe() + "\" /HideUI", kTitle) &&
           StartWithWindow("\"" + BinFolder() + "\\idle_dialog.exe\"", kDialogTitle);
}

bool StopIdlePrograms() {
    SetEnvironmentVariableA("TAVRIN_SIM_DIR", (Root() + "\\sim").c_str());
    if (HWND resident = e2e::WaitForWindow(kTitle, 0)) {
        SendMessageA(resident, kMsgExit, 0, 0);
    }
    if (HWND dialog = e2e::WaitForWindow(kDialogTitle, 0)) {
        SendMessageA(dialog, WM_CLOSE, 0, 0);
    }
    e2e::ResetMachine();
    sim::control::Reset();
    e2e::RemoveTree(Root());
    return true;
}

}  // namespace bench
