/*
 * Starts Tavrin.exe with /HideUI from its own folder. StartProgram first looks for the shell that
 * owns the interactive desktop, inside a COM apartment. When it finds one, the program is started
 * through that shell's ShellExecute, so it becomes that shell's child rather than this helper's.
 * Without such a shell the program is started with CreateProcessA. If this process is elevated,
 * nothing is started and the step still reports kDone.
 */
#include "setup/program_start.h"

#include <windows.h>
#include <exdisp.h>
#include <shldisp.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "frame/fixed_path.h"
#include "frame/owners.h"
#include "setup/helper_exit.h"

namespace {

constexpr char kHideSwitch[] = "/HideUI";

// A string handed to automation, freed at scope exit.
class Bstr {
public:
    // When conversion or allocation fails, m_value stays null; StartThroughShell checks get()
    // before use.
    explicit Bstr(const char* text) {
        int needed = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
        if (needed <= 0) {
            return;
        }
        std::vector<wchar_t> wide(static_cast<size_t>(needed));
        if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), needed) == needed) {
            m_value = SysAllocString(wide.data());
        }
    }
    ~Bstr() { SysFreeString(m_value); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return m_value; }

private:
    BSTR m_value = nullptr;
};

// The variant borrows the Bstr's string and is never cleared. The Bstr keeps ownership and must
// outlive the variant.
VARIANT StringVariant(const Bstr& text) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = text.get();
    return value;
}

// The automation object of the shell that owns the interactive desktop: the
// desktop's shell window, its browser, the active view's background object
// and that object's application. False when no shell owns a desktop here.
bool FindDesktopShell(ComRef<IShellDispatch2>* shell) {
    ComRef<IShellWindows> windows;
    // The ShellWindows object is requested from a separate local server process, not created in
    // this one.
    if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                reinterpret_cast<void**>(windows.out())))) {
        return false;
    }
    VARIANT none;
    VariantInit(&none);
    long window = 0;
    ComRef<IDispatch> desktop;
    // FindWindowSW can return S_FALSE when no desktop window is registered. Only S_OK together
    // with a dispatch object counts as found.
    if (windows->FindWindowSW(&none, &none, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH,
                              desktop.out()) != S_OK ||
        !desktop) {
        return false;
    }
    ComRef<IServiceProvider> services;
    ComRef<IShellBrowser> browser;
    ComRef<IShellView> view;
    ComRef<IDispatch> background;
    ComRef<IShellFolderViewDual> folderView;
    ComRef<IDispatch> application;
    // Each step runs only when the one before succeeded. A null view or application stops the
    // chain even after a success code, and only the last step fills shell.
    return SUCCEEDED(desktop->QueryInterface(IID_IServiceProvider,
                                             reinterpret_cast<void**>(services.out()))) &&
           SUCCEEDED(services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser,
                                            reinterpret_cast<void**>(browser.out()))) &&
           SUCCEEDED(browser->QueryActiveShellView(view.out())) && view &&
           SUCCEEDED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch,
                                         reinterpret_cast<void**>(background.out()))) &&
           SUCCEEDED(background->QueryInterface(IID_IShellFolderViewDual,
                                                reinterpret_cast<void**>(folderView.out()))) &&
           SUCCEEDED(folderView->get_Application(application.out())) && application &&
           SUCCEEDED(application->QueryInterface(IID_IShellDispatch2,
                                                 reinterpret_cast<void**>(shell->out())));
}

int StartThroughShell(IShellDispatch2* shell, const char* programPath, const char* folder) {
    Bstr file(programPath);
    Bstr arguments(kHideSwitch);
    Bstr directory(folder);
    if (!file.get() || !arguments.get() || !directory.get()) {
        return kFailed;
    }
    // defaultOperation stays VT_EMPTY, so the file's default verb is used.
    VARIANT defaultOperation;
    VariantInit(&defaultOperation);
    VARIANT show;
    VariantInit(&show);
    show.vt = VT_I4;
    show.lVal = SW_SHOWNORMAL;
    // Success means the shell accepted the request; the started program is not waited for.
    return SUCCEEDED(shell->ShellExecute(file.get(), StringVariant(arguments),
                                         StringVariant(directory), defaultOperation, show))
               ? kDone
               : kFailed;
}

int StartDirectly(const char* programPath, const char* folder) {
    // The path is quoted so that spaces in it stay one argument. The buffer is passed writable
    // because CreateProcessA may change it.
    std::string commandLine = std::string("\"") + programPath + "\" " + kHideSwitch;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(programPath, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder,
                        &startup, &started)) {
        return kFailed;
    }
    // Both handles are closed on return; the started program keeps running and is not waited for.
    HandleOwner process(started.hProcess);
    HandleOwner thread(started.hThread);
    return kDone;
}

}  // namespace

// A found shell always gives the shell route, whatever the elevation. Without one, (false, true)
// gives kNone and (false, false) gives kDirect.
StartRoute ChooseStartRoute(bool desktopShellFound, bool elevated) {
    if (desktopShellFound) {
        return StartRoute::kThroughShell;
    }
    return elevated ? StartRoute::kNone : StartRoute::kDirect;
}

bool ProcessIsElevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        // Any failure to read the token counts as elevated, which under ChooseStartRoute means no
        // direct start.
        return true;
    }
    HandleOwner owner(token);
    TOKEN_ELEVATION elevation = {};
    DWORD length = 0;
    if (!GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &length)) {
        return true;
    }
    return elevation.TokenIsElevated != 0;
}

int StartProgram(const char* programPath) {
    PathBuffer folder = "";
    // folder keeps the program's path up to its last backslash and becomes the working directory.
    // A path that does not fit, or has no backslash, is a usage error.
    if (!PathCopy(folder, programPath) || !CutAfterLastBackslash(folder)) {
        return kUsage;
    }
    ComApartment apartment;
    ComRef<IShellDispatch2> shell;
    // The shell is looked for only when apartment.ok() is true. shell holds the found object until
    // the switch has used it.
    bool shellFound = apartment.ok() && FindDesktopShell(&shell);
    switch (ChooseStartRoute(shellFound, ProcessIsElevated())) {
        case StartRoute::kThroughShell:
            return StartThroughShell(shell.get(), programPath, folder);
        case StartRoute::kDirect:
            return StartDirectly(programPath, folder);
        case StartRoute::kNone:
            // With no route, the step had nothing to do, which the helper reports as kDone.
            break;
    }
    return kDone;
}
