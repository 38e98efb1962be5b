// TavrinSetupHelper.exe: the steps of the setup package that Windows Installer
// cannot do with its own tables. The package runs it as custom actions:
//
//   register        registers Tavrin.exe beside this program with the still-image
//                   service, so a scanner button starts it
//   unregister      removes that registration
//   stop            ends a running Tavrin.exe the program's own way
//   remove-shortcut deletes the startup shortcut Tavrin.exe created
//
// Exit code 0 when the step succeeded (or had nothing to do), 1 for a wrong
// command line, 2 when the step failed. The resident program reads no switch
// but /HideUI, so this work lives here and not in Tavrin.exe.

#include <windows.h>
#include <shlobj.h>
#include <sti.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui/window_messages.h"
#include "frame/owners.h"
#include "frame/crash_dump.h"
#include "frame/support_log.h"

namespace {

constexpr int kDone = 0;
constexpr int kUsage = 1;
constexpr int kFailed = 2;

// The name the package registers under; the service's event keys list it.
constexpr wchar_t kLaunchName[] = L"Tavrin Panel";
constexpr char kProgramName[] = "Tavrin.exe";
constexpr char kMainTitle[] = "Tavrin Panel";
constexpr char kStartupShortcutName[] = "Tavrin Panel.lnk";
// The program removes its tray icon and exits at once; this is ample.
constexpr DWORD kExitWaitMs = 20000;

constexpr char kStillImageLibrary[] = "sti.dll";
constexpr char kCreateInstanceName[] = "StiCreateInstance";
using CreateInstanceFn = HRESULT(WINAPI*)(HINSTANCE, DWORD, IStillImageW**, IUnknown*);

// The quoted full path of Tavrin.exe in this program's folder, as UTF-16.
bool ProgramCommandLine(std::wstring* commandLine) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    if (length == 0 || length >= sizeof(path)) {
        return false;
    }
    std::string folder(path, length);
    size_t slash = folder.find_last_of('\\');
    if (slash == std::string::npos) {
        return false;
    }
    std::string quoted = "\"" + folder.substr(0, slash + 1) + kProgramName + "\"";
    int needed = MultiByteToWideChar(CP_ACP, 0, quoted.c_str(), -1, nullptr, 0);
    if (needed <= 0) {
        return false;
    }
    std::vector<wchar_t> wide(static_cast<size_t>(needed));
    MultiByteToWideChar(CP_ACP, 0, quoted.c_str(), -1, wide.data(), needed);
    commandLine->assign(wide.data());
    return true;
}

// Loads the still-image library and creates its instance the way the
// program's device layer does.
template <typename Step>
int WithStillImage(Step step) {
    ModuleOwner library(LoadLibraryA(kStillImageLibrary));
    FARPROC proc = library.get() ? GetProcAddress(library.get(), kCreateInstanceName) : nullptr;
    auto createInstance = reinterpret_cast<CreateInstanceFn>(reinterpret_cast<void (*)()>(proc));
    if (!createInstance) {
        return kFailed;
    }
    ComRef<IStillImageW> instance;
    if (FAILED(
            createInstance(GetModuleHandleA(nullptr), STI_VERSION_REAL, instance.out(), nullptr)) ||
        !instance.get()) {
        return kFailed;
    }
    return SUCCEEDED(step(instance.get())) ? kDone : kFailed;
}

int Register() {
    std::wstring commandLine;
    if (!ProgramCommandLine(&commandLine)) {
        return kFailed;
    }
    std::wstring name = kLaunchName;
    return WithStillImage([&](IStillImageW* sti) {
        return sti->RegisterLaunchApplication(&name[0], &commandLine[0]);
    });
}

int Unregister() {
    std::wstring name = kLaunchName;
    return WithStillImage(
        [&](IStillImageW* sti) { return sti->UnregisterLaunchApplication(&name[0]); });
}

// The settings windows of running instances: the program marks them, so
// none of its message boxes, which may carry the main title too, is taken.
BOOL CALLBACK CollectMainWindow(HWND window, LPARAM lParam) {
    char title[256] = "";
    if (!GetPropA(window, kSettingsWindowProperty) ||
        GetWindowTextA(window, title, sizeof(title)) <= 0) {
        return TRUE;
    }
    if (strncmp(title, kMainTitle, sizeof(kMainTitle) - 1) == 0) {
        reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(window);
    }
    return TRUE;
}

// Message 1426 ends the settings dialog; the program then removes its icon and
// exits. Waits for each process so its files are free when this returns.
int Stop() {
    std::vector<HWND> windows;
    EnumWindows(CollectMainWindow, reinterpret_cast<LPARAM>(&windows));
    int result = kDone;
    for (HWND window : windows) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        HandleOwner process;
        process.reset(OpenProcess(SYNCHRONIZE, FALSE, pid));
        if (!PostMessageA(window, kMsgExit, 0, 0) || !process.get() ||
            WaitForSingleObject(process.get(), kExitWaitMs) != WAIT_OBJECT_0) {
            result = kFailed;
        }
    }
    return result;
}

int RemoveStartupShortcut() {
    char folder[MAX_PATH] = "";
    if (FAILED(
            SHGetFolderPathA(nullptr, CSIDL_COMMON_STARTUP, nullptr, SHGFP_TYPE_CURRENT, folder))) {
        return kFailed;
    }
    std::string path = std::string(folder) + "\\" + kStartupShortcutName;
    if (DeleteFileA(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND ||
        GetLastError() == ERROR_PATH_NOT_FOUND) {
        return kDone;
    }
    return kFailed;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    InstallCrashHandler();
    if (__argc != 2) {
        return kUsage;
    }
    const char* command = __argv[1];
    LogLine("setup helper: %s", command);
    if (lstrcmpiA(command, "register") == 0) {
        return Register();
    }
    if (lstrcmpiA(command, "unregister") == 0) {
        return Unregister();
    }
    if (lstrcmpiA(command, "stop") == 0) {
        return Stop();
    }
    if (lstrcmpiA(command, "remove-shortcut") == 0) {
        return RemoveStartupShortcut();
    }
    return kUsage;
}
