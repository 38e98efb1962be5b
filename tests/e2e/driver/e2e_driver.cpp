/*
 * Provides the helpers that end-to-end tests use to drive the installed program on a Windows
 * desktop: wiping and installing files under the program and settings folders, starting and
 * killing processes, polling for top-level windows and message boxes, reading INI and registry
 * values, taking screenshots and signalling Unix processes, and collecting debug output.
 * PrepareTestMachine is the usual entry: it makes a per-test temporary root, points the emulator
 * at its sim subfolder, resets it, clears earlier installs and copies the program in, after which
 * StartTavrin launches it. Window lookups fill a query struct from an EnumWindows callback,
 * wrapped in WaitUntil for timeouts. DebugOutput runs a background thread that stores each debug
 * string with its sender's process id under a critical section.
 */
#include "tests/e2e/driver/e2e_driver.h"

#include <gtest/gtest.h>

#include <shlobj.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "ui/window_messages.h"
#include "sim/sim_control.h"

namespace e2e {

namespace {

// The result of SHGetFolderPathA is not checked, so on failure the buffer's initial empty string
// is returned.
std::string KnownFolder(int csidl) {
    char path[MAX_PATH] = "";
    SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// Keeps the text after the last backslash or slash, e.g. "C:\bin\Tavrin.exe" gives "Tavrin.exe"; a
// path with neither separator comes back whole.
std::string ExeBaseName(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/') {
            base = p + 1;
        }
    }
    return base;
}

// Input and output of MatchWindow: pid 0 accepts any process, and found stays null until a match.
struct WindowQuery {
    std::string title;
    DWORD pid;
    bool visibleOnly;
    HWND found;
};

// Returning FALSE stops EnumWindows at the first match. The title test is a case-insensitive
// prefix test, so "Settings" matches "Settings - Panel", and an empty query matches the first
// window that passes the process and visibility filters.
BOOL CALLBACK MatchWindow(HWND window, LPARAM lParam) {
    auto* query = reinterpret_cast<WindowQuery*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (query->pid && pid != query->pid) {
        return TRUE;
    }
    if (query->visibleOnly && !IsWindowVisible(window)) {
        return TRUE;
    }
    char title[2048] = "";
    GetWindowTextA(window, title, sizeof(title));
    if (_strnicmp(title, query->title.c_str(), query->title.size()) == 0 &&
        (title[0] || query->title.empty())) {
        query->found = window;
        return FALSE;
    }
    return TRUE;
}

// A message box here is a visible window of the standard dialog class with a child of id 0xFFFF,
// the control whose text WaitForMessageBox reads as the message.
bool IsMessageBox(HWND window) {
    char className[64] = "";
    GetClassNameA(window, className, sizeof(className));
    return strcmp(className, "#32770") == 0 && GetDlgItem(window, 0xFFFF) != nullptr &&
           IsWindowVisible(window);
}

struct BoxQuery {
    DWORD pid;
    HWND found;
};

// Stops the enumeration at the first message box of the given process, or of any process when pid
// is 0.
BOOL CALLBACK MatchBox(HWND window, LPARAM lParam) {
    auto* query = reinterpret_cast<BoxQuery*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if ((!query->pid || pid == query->pid) && IsMessageBox(window)) {
        query->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindMessageBox(DWORD pid) {
    BoxQuery query = {pid, nullptr};
    EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

// Terminates every process whose executable base name is Tavrin.exe, compared case-insensitively,
// waiting up to five seconds for each to end.
void KillTavrinProcesses() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return;
    }
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        if (_stricmp(ExeBaseName(entry.szExeFile).c_str(), "Tavrin.exe") != 0) {
            continue;
        }
        // Processes that cannot be opened are skipped without notice.
        if (HANDLE process =
                OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID)) {
            TerminateProcess(process, 1);
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
        }
    }
    CloseHandle(snapshot);
}

}  // namespace

std::string BinaryDir() {
    return std::string(TAVRIN_WIN_BINARY_DIR) + "\\bin";
}
std::string SourceDir() {
    return TAVRIN_WIN_SOURCE_DIR;
}

std::string ProgramFolder() {
    return KnownFolder(CSIDL_PROGRAM_FILES) + "\\Orlentex\\Tavrin";
}
std::string SettingsFolder() {
    return KnownFolder(CSIDL_COMMON_APPDATA) + "\\Orlentex\\Tavrin";
}
std::string ConfigFile() {
    return SettingsFolder() + "\\config.ini";
}
std::string StartupShortcut() {
    return KnownFolder(CSIDL_COMMON_STARTUP) + "\\Tavrin Panel.lnk";
}
std::string InstalledExe() {
    return ProgramFolder() + "\\Tavrin.exe";
}

bool FileExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Deletes depth first, clearing file attributes so read-only files can be deleted; failures inside
// are ignored and only the final RemoveDirectoryA decides the result. A plain file path is
// deleted, and a path that does not exist counts as success.
bool RemoveTree(const std::string& path) {
    if (!DirectoryExists(path)) {
        return !FileExists(path) || DeleteFileA(path.c_str());
    }
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") {
                continue;
            }
            std::string child = path + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(child.c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    return RemoveDirectoryA(path.c_str()) != FALSE;
}

// Processes are killed first so the folders below are no longer held open; then the emulator
// state, installed files, the whole parent folder of SettingsFolder and the startup shortcut are
// removed.
void ResetMachine() {
    KillTavrinProcesses();
    // No emulated scanner unless the test sets one up.
    sim::control::Reset();
    RemoveTree(ProgramFolder());
    RemoveTree(KnownFolder(CSIDL_COMMON_APPDATA) + "\\Orlentex");
    DeleteFileA(StartupShortcut().c_str());
}

// Language files come from the source tree's lang folder. The emulator DLL is copied only when the
// build produced one. Existing files are overwritten, and the first failed copy returns false with
// earlier copies left in place.
bool InstallProgram(const std::vector<std::string>& languageFiles) {
    SHCreateDirectoryExA(nullptr, ProgramFolder().c_str(), nullptr);
    if (!CopyFileA((BinaryDir() + "\\Tavrin.exe").c_str(), InstalledExe().c_str(), FALSE)) {
        return false;
    }
    std::string emulator = BinaryDir() + "\\sti.dll";
    if (FileExists(emulator) &&
        !CopyFileA(emulator.c_str(), (ProgramFolder() + "\\sti.dll").c_str(), FALSE)) {
        return false;
    }
    for (const std::string& name : languageFiles) {
        std::string source = SourceDir() + "\\lang\\" + name;
        if (!CopyFileA(source.c_str(), (ProgramFolder() + "\\" + name).c_str(), FALSE)) {
            return false;
        }
    }
    return true;
}

// Any existing file is truncated; the stream state after writing tells whether both opening and
// writing worked.
bool WriteProgramFile(const std::string& name, const std::string& content) {
    SHCreateDirectoryExA(nullptr, ProgramFolder().c_str(), nullptr);
    std::ofstream out(ProgramFolder() + "\\" + name, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out);
}

bool RemoveProgramFile(const std::string& name) {
    return DeleteFileA((ProgramFolder() + "\\" + name).c_str()) != FALSE;
}

// The handle is owned by this object, so a still-running process is killed and the handle closed
// here.
Process::~Process() {
    if (Running()) {
        Kill();
    }
    if (m_process) {
        CloseHandle(m_process);
    }
}

// The source is emptied so its destructor neither kills nor closes the moved handle.
Process::Process(Process&& other) noexcept : m_process(other.m_process), m_id(other.m_id) {
    other.m_process = nullptr;
    other.m_id = 0;
}

// The exe path is quoted so a path with spaces stays one token. CreateProcessA may write into the
// command line, hence the writable copy. On failure the object is left unchanged.
bool Process::Start(const std::string& exe, const std::string& arguments) {
    std::string commandLine = "\"" + exe + "\"";
    if (!arguments.empty()) {
        commandLine += " " + arguments;
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
    mutableLine.push_back('\0');
    // Under load Wine now and then loses a new process before it runs any of
    // its code and reports an internal error; that start is made again.
    bool started = false;
    // At most three attempts; any error other than ERROR_INTERNAL_ERROR ends the loop at once.
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        started = CreateProcessA(exe.c_str(), mutableLine.data(), nullptr, nullptr, FALSE, 0,
                                 nullptr, nullptr, &startup, &info) != FALSE;
        if (!started && GetLastError() != ERROR_INTERNAL_ERROR) {
            break;
        }
    }
    if (!started) {
        // The caller's assertion says which start failed; this says why.
        std::fprintf(stderr, "CreateProcess %s failed: error %lu\n", commandLine.c_str(),
                     GetLastError());
        return false;
    }
    // Only the process handle is kept.
    CloseHandle(info.hThread);
    m_process = info.hProcess;
    m_id = info.dwProcessId;
    return true;
}

// Returns false on timeout, on a failed wait or when nothing was started; exitCode is filled only
// once the process has ended.
bool Process::WaitForExit(DWORD timeoutMs, DWORD* exitCode) {
    if (!m_process || WaitForSingleObject(m_process, timeoutMs) != WAIT_OBJECT_0) {
        return false;
    }
    if (exitCode) {
        GetExitCodeProcess(m_process, exitCode);
    }
    return true;
}

// A zero-timeout wait reports WAIT_TIMEOUT only while the process is still alive.
bool Process::Running() const {
    return m_process && WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT;
}

// Waits up to five seconds for the termination; the handle stays open for later WaitForExit or
// exit-code queries.
void Process::Kill() {
    if (m_process) {
        TerminateProcess(m_process, 1);
        WaitForSingleObject(m_process, 5000);
    }
}

// Writes an emulator scenario holding one Brisko device with the given id and fixed USB ids; error
// receives the reason on failure.
bool WriteBriskoScenario(const std::string& id, std::string* error) {
    sim::DeviceConfig brisko;
    brisko.id = id;
    brisko.product = "Brisko 2100";
    brisko.deviceDescription = "Brisko";
    brisko.usbVendorId = 0x0B7F;
    brisko.usbProductId = 0x0011;
    sim::Scenario scenario;
    scenario.devices = {brisko};
    return sim::control::WriteScenario(scenario, error);
}

// The root is the temp path plus area plus the current test's name, e.g. area "setup" in test
// Installs gives %TEMP%setup\Installs; GetTempPathA ends in a backslash, so none is added. The
// emulator directory is set before Reset so that Reset and later emulator calls use this test's
// folder.
bool PrepareTestMachine(const std::string& area, std::string* root, std::string* why) {
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof(temp), temp);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    *root = std::string(temp) + area + "\\" + (test ? test->name() : "no-test");
    RemoveTree(*root);
    if (SHCreateDirectoryExA(nullptr, root->c_str(), nullptr) != ERROR_SUCCESS) {
        *why = "could not create " + *root;
        return false;
    }
    if (!SetEnvironmentVariableA("TAVRIN_SIM_DIR", (*root + "\\sim").c_str()) ||
        !sim::control::Reset()) {
        *why = "could not reset the emulator in " + *root + "\\sim";
        return false;
    }
    ResetMachine();
    if (!InstallProgram()) {
        *why = "could not install Tavrin.exe into " + ProgramFolder();
        return false;
    }
    return true;
}

bool StartTavrin(Process& process, const std::string& arguments) {
    return process.Start(InstalledExe(), arguments);
}

// Empty when LC_ALL is unset.
std::string TestLocale() {
    char value[64] = "";
    GetEnvironmentVariableA("LC_ALL", value, sizeof(value));
    return value;
}

// Polls all top-level windows until one matches or the timeout passes, then returns null; pid 0
// accepts windows of any process.
HWND WaitForWindow(const std::string& title, DWORD timeoutMs, DWORD pid, bool visibleOnly) {
    WindowQuery query = {title, pid, visibleOnly, nullptr};
    WaitUntil(timeoutMs, [&] {
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&query));
        return query.found != nullptr;
    });
    return query.found;
}

// Each WM_NULL waits up to five seconds for the window's thread to handle it, so after three
// rounds the dialog's message loop has worked through earlier messages.
void SettleModalDialog(HWND window) {
    for (int i = 0; i < 3; ++i) {
        DWORD_PTR ignored;
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
        Sleep(50);
    }
}

bool WaitForVisibility(HWND window, bool visible, DWORD timeoutMs) {
    return WaitUntil(timeoutMs, [&] { return (IsWindowVisible(window) != FALSE) == visible; });
}

// After the box is found, its caption and the text of control 0xFFFF are read; the buffer is
// cleared between reads so a failed second read gives an empty text rather than the caption.
bool WaitForMessageBox(MessageBoxInfo& box, DWORD timeoutMs, DWORD pid) {
    HWND found = nullptr;
    if (!WaitUntil(timeoutMs, [&] { return (found = FindMessageBox(pid)) != nullptr; })) {
        return false;
    }
    char text[4096] = "";
    box.window = found;
    GetWindowTextA(found, text, sizeof(text));
    box.title = text;
    text[0] = '\0';
    GetDlgItemTextA(found, 0xFFFF, text, sizeof(text));
    box.text = text;
    return true;
}

// Posting returns at once even if the button's handler opens a modal loop; lParam carries the
// button handle as a real click would.
void PressButton(HWND window, int id) {
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

// True only when no message box appeared during the whole timeout, so success always takes the
// full timeout.
bool NoMessageBoxFor(DWORD timeoutMs, DWORD pid) {
    return !WaitUntil(timeoutMs, [&] { return FindMessageBox(pid) != nullptr; });
}

// def is returned when the file, section or key is absent; longer values are cut to the buffer and
// the last byte is forced to zero.
std::string ReadIni(const std::string& file, const char* section, const char* key,
                    const char* def) {
    char value[1024] = "";
    GetPrivateProfileStringA(section, key, def, value, sizeof(value), file.c_str());
    value[sizeof(value) - 1] = '\0';
    return value;
}

bool WriteIni(const std::string& file, const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, file.c_str()) != FALSE;
}

// Only REG_SZ values are accepted; size starts one byte short of the buffer and the last byte is
// zeroed so the string always ends.
bool ReadRegistryString(HKEY root, const std::string& keyPath, const char* name,
                        std::string& value) {
    char buffer[1024] = "";
    DWORD size = sizeof(buffer) - 1;
    if (RegGetValueA(root, keyPath.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS) {
        return false;
    }
    buffer[sizeof(buffer) - 1] = '\0';
    value = buffer;
    return true;
}

// Appends the locale without its codeset, e.g. "main" with LC_ALL "de_DE.UTF-8" gives
// "main-de_DE".
std::string ScreenshotName(const std::string& name) {
    std::string locale = TestLocale();
    return locale.empty() ? name : name + "-" + locale.substr(0, locale.find('.'));
}

// Returns the Unix path of the saved PNG, or an empty string when the capture could not start or
// finish.
std::string SaveDesktopScreenshot(const std::string& name) {
    // Popup menus are X windows of their own that GDI's view of the desktop
    // leaves out; ImageMagick on the X display sees what a person would.
    std::string folder = std::string(TAVRIN_WIN_BINARY_DIR) + "\\artifacts";
    CreateDirectoryA(folder.c_str(), nullptr);
    // Drops the two-character drive prefix and turns backslashes into slashes to form the Unix
    // path of the same folder.
    std::string linuxFolder = std::string(TAVRIN_WIN_BINARY_DIR).substr(2) + "/artifacts";
    for (char& c : linuxFolder) {
        if (c == '\\') {
            c = '/';
        }
    }
    std::string path = linuxFolder + "/" + name + ".png";
    std::string windowsPath = folder + "\\" + name + ".png";
    // The old file is removed first so its size cannot be taken for the new one.
    DeleteFileA(windowsPath.c_str());
    // Wine starts the Unix program but cannot wait for it: the finished file
    // tells when it is done.
    Process import;
    if (!import.Start("Z:\\usr\\bin\\import", "-window root \"" + path + "\"")) {
        return "";
    }
    // Done once two checks 100 ms apart see the same nonzero size; e.g. sizes 0, 5000, 8000, 8000
    // finish on the fourth check.
    LONGLONG size = -1;
    bool done = WaitUntil(30000, [&] {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExA(windowsPath.c_str(), GetFileExInfoStandard, &data)) {
            return false;
        }
        LONGLONG now = (LONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        bool stable = now > 0 && now == size;
        size = now;
        Sleep(100);
        return stable;
    });
    return done ? path : "";
}

// Returns false for an empty pattern; true means only that the shell started, not that any process
// matched.
bool SignalUnixProcesses(const std::string& pattern, const char* signal) {
    if (pattern.empty()) {
        return false;
    }
    // "[x]yz" matches "xyz" but not the shell's own command line that holds it.
    std::string expression = "[" + pattern.substr(0, 1) + "]" + pattern.substr(1);
    // Through the shell: started directly, pkill gets a Windows-style name
    // as argv[0] and takes itself for pgrep.
    Process shell;
    if (!shell.Start("Z:\\bin\\sh",
                     std::string("-c \"pkill --signal ") + signal + " -f '" + expression + "'\"")) {
        return false;
    }
    // Wine starts the Unix program but cannot wait for it.
    Sleep(500);
    return true;
}

// Opens the named events and shared buffer of the system protocol behind OutputDebugString; the
// thread starts only when all of them and the view exist, otherwise Lines stays empty.
DebugOutput::DebugOutput() {
    InitializeCriticalSection(&m_lock);
    constexpr DWORD kBufferBytes = 4096;  // the process id, then the string
    m_bufferReady = CreateEventA(nullptr, FALSE, FALSE, "DBWIN_BUFFER_READY");
    m_dataReady = CreateEventA(nullptr, FALSE, FALSE, "DBWIN_DATA_READY");
    m_mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBufferBytes,
                                   "DBWIN_BUFFER");
    if (m_mapping) {
        m_view = static_cast<const char*>(MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, 0));
    }
    m_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (m_bufferReady && m_dataReady && m_view && m_stop) {
        m_thread = CreateThread(nullptr, 0, Collect, this, 0, nullptr);
    }
}

// The thread is stopped before the view and handles it reads are released.
DebugOutput::~DebugOutput() {
    if (m_thread) {
        SetEvent(m_stop);
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
    }
    if (m_view) {
        UnmapViewOfFile(m_view);
    }
    for (HANDLE handle : {m_mapping, m_dataReady, m_bufferReady, m_stop}) {
        if (handle) {
            CloseHandle(handle);
        }
    }
    DeleteCriticalSection(&m_lock);
}

// Each round signals that the buffer is free, then waits for data or the stop event; any result
// other than data-ready ends the thread. The text is read up to its terminator but never past the
// 4096-byte buffer.
DWORD WINAPI DebugOutput::Collect(LPVOID self) {
    auto* output = static_cast<DebugOutput*>(self);
    HANDLE waits[] = {output->m_dataReady, output->m_stop};
    for (;;) {
        SetEvent(output->m_bufferReady);
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
            return 0;
        }
        DWORD pid = 0;
        memcpy(&pid, output->m_view, sizeof(pid));
        std::string text(output->m_view + sizeof(pid),
                         strnlen(output->m_view + sizeof(pid), 4096 - sizeof(pid)));
        EnterCriticalSection(&output->m_lock);
        output->m_lines.emplace_back(pid, text);
        LeaveCriticalSection(&output->m_lock);
    }
}

// pid 0 returns the lines of every process; the copy is taken under the lock while the collector
// thread may keep appending.
std::vector<std::string> DebugOutput::Lines(DWORD pid) {
    std::vector<std::string> lines;
    EnterCriticalSection(&m_lock);
    for (const auto& [from, text] : m_lines) {
        if (!pid || from == pid) {
            lines.push_back(text);
        }
    }
    LeaveCriticalSection(&m_lock);
    return lines;
}

}  // namespace e2e
