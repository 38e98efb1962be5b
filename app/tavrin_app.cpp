#include "app/tavrin_app.h"

#include <objbase.h>
#include <shlobj.h>

#include <utility>

#include "app/button_event.h"
#include "app/instance_handover.h"
#include "app/single_instance.h"
#include "app/start_codes.h"
#include "ui/window_messages.h"
#include "settings/settings.h"
#include "texts/coded_message.h"
#include "texts/language.h"
#include "texts/text_keys.h"
#include "device/transport.h"
#include "frame/com_library.h"
#include "frame/step_trace.h"
#include "frame/support_log.h"
#include "tavrin_version.h"
#include "jobs/settings_push.h"
#include "scanner/identify_model.h"
#include "models/model_types.h"
#include "panel/panel_messages.h"
#include "panel/panel_renderer.h"
#include "ui/process_push.h"
#include "ui/settings_dialog.h"

namespace {

constexpr char kExecutableName[] = "Tavrin.exe";
constexpr char kStartupShortcutName[] = "Tavrin Panel.lnk";
constexpr char kFixedErrorText[] = "System error occurred!";
constexpr char kFixedErrorTitle[] = "Tavrin Panel";
constexpr int kInstanceWalks = 8;
constexpr DWORD kInstanceWalkPauseMs = 1000;

// A walk can meet windows moving in the Z order; it stops after more windows
// than a session can hold rather than circle for ever.
constexpr int kMostTopLevelWindows = 0x10000;

// An instance's settings window, and never one of its message boxes.
bool IsSettingsWindowOf(HWND window, const std::string& mainTitle) {
    char title[2048];
    if (GetWindowTextA(window, title, sizeof(title)) <= 0) {
        return false;
    }
    title[sizeof(title) - 1] = '\0';
    return TitleBeginsWith(title, mainTitle) && GetPropA(window, kSettingsWindowProperty);
}

// The top-level windows from the top of the Z order down, walked sibling by
// sibling. EnumWindows would do the same but first asks for the desktop
// window, which makes an event process load the display driver.
HWND FindSettingsWindow(const std::string& mainTitle) {
    HWND window = FindWindowExA(nullptr, nullptr, nullptr, nullptr);
    for (int seen = 0; window && seen < kMostTopLevelWindows; ++seen) {
        if (IsSettingsWindowOf(window, mainTitle)) {
            return window;
        }
        window = GetWindow(window, GW_HWNDNEXT);
    }
    return nullptr;
}

// Since the process was created, as the system counts it.
unsigned long MillisecondsSinceStart() {
    FILETIME created, exited, kernel, user, now;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
        return 0;
    }
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER from = {{created.dwLowDateTime, created.dwHighDateTime}};
    ULARGE_INTEGER to = {{now.dwLowDateTime, now.dwHighDateTime}};
    return static_cast<unsigned long>((to.QuadPart - from.QuadPart) / 10000);
}

// The executable's base name, which names the instance mutexes.
std::string ExecutableBaseName() {
    char path[kPathBytes] = "";
    GetModuleFileNameA(nullptr, path, sizeof(path));
    path[sizeof(path) - 1] = '\0';
    const char* base = path;
    for (const char* p = path; *p; p = CharNextA(p)) {
        if (*p == '\\' || *p == '/') {
            base = p + 1;
        }
    }
    std::string name = base;
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

// "C:\Tavrin\" gives "C:\Tavrin"; a drive's root keeps its backslash.
std::string WithoutClosingBackslash(const char* folder) {
    std::string text = folder;
    if (text.size() > 3 && text.back() == '\\') {
        text.pop_back();
    }
    return text;
}

}  // namespace

bool TitleBeginsWith(const char* title, const std::string& mainTitle) {
    int length = static_cast<int>(mainTitle.size());
    if (!*title || static_cast<int>(strlen(title)) < length) {
        return false;
    }
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, title, length, mainTitle.c_str(),
                          length) == CSTR_EQUAL;
}

BOOL CTavrinApp::InitInstance() {
    if (!CWinApp::InitInstance()) {
        ShowSystemError(start_code::kFrameNotStarted);
        return FALSE;
    }
    TraceStep("base-init");
    Settings().record = SettingsRecord{};

    ParseCommandLine(m_cmdLine);
    if (!InitLanguage()) {
        // No language file is chosen yet: the only texts that need none.
        SetMainCode(start_code::kNoLanguageFile);
        ShowCodedMessage(kFixedErrorTitle, kFixedErrorText, MB_OK | MB_ICONINFORMATION);
        return FALSE;
    }
    TraceStep("language");
    if (!PrepareSettingsFolder()) {
        ShowSystemError(start_code::kNoSettingsFolder);
        return FALSE;
    }
    TraceStep("settings-folder");
    ComputeStartupShortcutPath();
    TraceStep("shortcut-path");
    PathBuffer folder;
    if (!GetModuleDir(folder)) {
        ShowSystemError(start_code::kNoProgramFolder);
        return FALSE;
    }
    m_executablePath = std::string(folder) + kExecutableName;
    m_programFolder = WithoutClosingBackslash(folder);

    // Scanner start-up: transport, identification, panel font. A scanner that
    // cannot be identified is no error: the program runs without one.
    uint32_t availability = 0;
    TransportInit(&availability, kTransportStillImage);
    TraceStep("transport");
    Identification atStart = IdentifyModel();
    CurrentModelType() = atStart.model;
    TraceStep("identify");
    PreparePanelFont(GetACP(), ProcessDrawing().renderer.font);

    if (!ReadSettings()) {
        ShowSystemError(start_code::kSettingsNotWritten);
        return FALSE;
    }
    TraceStep("read-settings");
    HWND resident = FindRunningInstance();
    TraceStep("find-instance");

    // The run mode's last input, the pending event, is known from here on:
    // the mode is decided before anything acts on it.
    const WORD buttonMode = Settings().record.Setting;
    LaunchQuery launch = QueryLaunchEvent(buttonMode);
    if (!launch.asked) {
        ShowSystemError(start_code::kNoLaunchInfo);
        return FALSE;
    }
    const StartDecision decision =
        DecideStart(m_cmdLine.m_hideUI == 1, launch.event, resident != nullptr);
    if (!StartButtonEvent(launch.event, buttonMode)) {
        return FALSE;
    }
    TraceStep("launch-info");
    LoadPanelMessages(atStart.model, ProcessDrawing().messages);
    TraceStep("panel-messages");
    LogLine("start: version %s, run mode %s, language file %s, model type %d, start-up %lu ms",
            TAVRIN_VERSION_STRING, RunModeName(decision.mode), Language().languageFile,
            CurrentModelType(), MillisecondsSinceStart());

    switch (decision.action) {
        case StartAction::kHandOver:
            HandOverButtonEvent(resident, launch.event);
            TraceStep("hand-over");
            return FALSE;
        case StartAction::kRefuseEvent:
            // Beside a resident, the refusal ends the step a sent event ends.
            if (resident) {
                TraceStep("hand-over");
            }
            return FALSE;
        case StartAction::kShowResident:
            ShowRunningInstance(resident);
            return FALSE;
        case StartAction::kLaunchHere:
            // A process started for an event shows no window.
            LaunchButtonEvent(launch.event, buttonMode);
            return FALSE;
        case StartAction::kEnd:
            return FALSE;
        case StartAction::kRunWindow:
            break;
    }
    // The scanner forgot its panel when it was switched off: bring it up to
    // date, with a blank job list when the settings could not be saved.
    bool saved = SaveSettings();
    bool panelShort = false;
    if (atStart.answered) {
        LogLine("push at start-up");
        bool scannerKnown = CurrentModelType() != 0;
        PushResult pushed = PushCurrentSettings(saved ? kPushAll : kPushMessages);
        panelShort = RetryAfterPush(scannerKnown, pushed);
    }
    TraceStep("push");
    if (!saved) {
        return FALSE;
    }
    if (!CreateStartupShortcut()) {
        ShowSystemError(decision.mode == kRunHidden ? start_code::kShortcutNotSavedHidden
                                                    : start_code::kShortcutNotSaved);
        return FALSE;
    }
    TraceStep("shortcut");
    WriteStepTrace();
    SettingsWindowStart start;
    start.loadTexts = decision.mode == kRunNormal;
    start.startHidden = decision.mode == kRunHidden;
    // The window's retry timer also repairs a panel the start-up push left
    // short.
    start.scannerIdentified = atStart.answered && !panelShort;
    start.executablePath = m_executablePath;
    // An upgrade that closes the resident through the Restart Manager starts
    // it again, hidden. A crash or a hang is not restarted: it would meet the
    // same fault again; a reboot is not either: logon starts it.
    RegisterApplicationRestart(L"/HideUI", RESTART_NO_CRASH | RESTART_NO_HANG | RESTART_NO_REBOOT);
    CTavrinDlg dialog(*this, std::move(start));
    dialog.DoModal();
    m_mainWindow = nullptr;
    if (!dialog.RemoveTrayIcon()) {
        ShowSystemError(start_code::kTrayIconNotRemoved);
    }
    // The event monitor stops and the scanner is released before the process
    // goes, not by its end.
    TransportShutdown();
    return FALSE;
}

void CTavrinApp::TakeButtonEvent(HWND window, WPARAM eventNumber, LPARAM modelType) {
    HandleButtonEvent(window, HandedOverEvent(eventNumber, modelType));
}

int CTavrinApp::ExitInstance() {
    CWinApp::ExitInstance();
    return 0;
}

HWND CTavrinApp::FindRunningInstance() {
    // The global mutex is the one other programs test for. The session's own
    // one tells whether a copy runs where our window walk can find it: a copy
    // in another session (another user, a remote desktop) has no window here,
    // and walking for it would only delay this start.
    std::string baseName = ExecutableBaseName();
    InstanceMutex global = CreateInstanceMutex(kInstanceMutexPrefix + baseName);
    InstanceMutex session = CreateInstanceMutex(kSessionMutexPrefix + baseName);
    m_mutex.reset(global.handle);
    m_sessionMutex.reset(session.handle);
    if (!global.existed || !session.existed) {
        return nullptr;
    }
    std::string mainTitle = LangText(text_key::kMaintitle);
    if (mainTitle.empty()) {
        // No window can be found by an empty title; the start-up's next box
        // (0007, when the launch information cannot be read) names the
        // missing text.
        SetDetailCode(kTextMissingDetail);
    }
    for (int walk = 0; walk < kInstanceWalks; ++walk) {
        if (walk > 0) {
            Sleep(kInstanceWalkPauseMs);
        }
        TraceStep("instance-walk");
        if (HWND window = FindSettingsWindow(mainTitle)) {
            return window;
        }
    }
    return nullptr;
}

void CTavrinApp::ComputeStartupShortcutPath() {
    // The folder's path as text: the shell's item list for it would need the
    // shell's allocator, which maps the component object library into every
    // process, also one started for a button press that only hands it over.
    char folder[MAX_PATH] = "";
    // Without a common Startup folder there is nowhere to put the shortcut:
    // the path stays empty and the shortcut is not saved.
    if (SUCCEEDED(
            SHGetFolderPathA(nullptr, CSIDL_COMMON_STARTUP, nullptr, SHGFP_TYPE_CURRENT, folder))) {
        m_startupShortcutPath = std::string(folder) + "\\" + kStartupShortcutName;
    }
}

bool CTavrinApp::CreateStartupShortcut() {
    ComApartment apartment;
    if (!apartment.ok()) {
        SetDetailCode(shortcut_detail::kNoApartment);
        return false;
    }
    ComRef<IShellLinkA> link;
    if (FAILED(ComCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(link.out())))) {
        SetDetailCode(shortcut_detail::kNoShellLink);
        return false;
    }
    link->SetPath(m_executablePath.c_str());
    link->SetArguments("/HideUI");
    // Started at logon, the program runs in its own folder, not in the
    // logon's system folder.
    link->SetWorkingDirectory(m_programFolder.c_str());
    ComRef<IPersistFile> file;
    if (m_startupShortcutPath.empty() ||
        FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.out())))) {
        return true;
    }
    WCHAR widePath[kPathBytes];
    if (MultiByteToWideChar(CP_ACP, 0, m_startupShortcutPath.c_str(), -1, widePath, kPathBytes)) {
        file->Save(widePath, TRUE);
    }
    return true;
}
