#pragma once
// Drives real Tavrin.exe processes under Wine the way the system, the user and
// other programs do: install, start, find windows and message boxes, send the
// program's messages, and read what it left in files and the registry.

#include <windows.h>

#include <string>
#include <vector>

namespace e2e {

// "C:\Program Files\Orlentex\Tavrin" and the shared settings folder
// "C:\ProgramData\Orlentex\Tavrin", as the program computes them.
std::string ProgramFolder();
std::string SettingsFolder();
std::string ConfigFile();
std::string StartupShortcut();
std::string InstalledExe();

// Ends every Tavrin.exe, resets the scanner emulator (no scanners), then
// removes the program folder, the settings folder and the startup shortcut,
// so a test starts on a clean machine.
void ResetMachine();

// Asks `done` every kWaitPollMs until it says yes or timeoutMs have passed;
// its last answer.
constexpr DWORD kWaitPollMs = 20;
template <typename Predicate>
bool WaitUntil(DWORD timeoutMs, Predicate done) {
    DWORD start = GetTickCount();
    for (;;) {
        if (done()) {
            return true;
        }
        if (GetTickCount() - start >= timeoutMs) {
            return false;
        }
        Sleep(kWaitPollMs);
    }
}

// Copies the built Tavrin.exe (and the emulator's sti.dll when built) into the
// program folder, with the named language files from the source tree's lang/.
bool InstallProgram(const std::vector<std::string>& languageFiles = {"ResENG.ini", "ResCHS.ini"});

// The emulator's scenario: one Brisko, named id, as its driver installs it,
// with the USB ids that arrival messages carry. False with *error on failure.
bool WriteBriskoScenario(const std::string& id, std::string* error);

// A test's own scratch folder, %TEMP%\<area>\<test name>, made anew, with the
// emulator's state in its "sim" folder (the programs the test starts inherit
// it) reset; then a clean machine with Tavrin installed. False, with the
// failing step in *why, when one failed.
bool PrepareTestMachine(const std::string& area, std::string* root, std::string* why);
// Writes a language file of our own into the program folder.
bool WriteProgramFile(const std::string& name, const std::string& content);
bool RemoveProgramFile(const std::string& name);

// A started process; ended (killed) when the owner goes out of scope while it
// still runs.
class Process {
public:
    Process() = default;
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&&) = delete;
    Process(const Process&) = delete;

    // Starts exe with arguments. The new process inherits our locale: Wine
    // takes the user language and ANSI code page from the Unix LC_ALL of the
    // first process, so a test that needs another language runs with LC_ALL
    // set (tavrin_add_locale_test).
    bool Start(const std::string& exe, const std::string& arguments);
    // Waits for the exit; false on time-out.
    bool WaitForExit(DWORD timeoutMs, DWORD* exitCode = nullptr);
    bool Running() const;
    DWORD Id() const { return m_id; }
    void Kill();

private:
    HANDLE m_process = nullptr;
    DWORD m_id = 0;
};

// Starts the installed Tavrin.exe.
bool StartTavrin(Process& process, const std::string& arguments = "");

// The LC_ALL this test runs under ("" when none).
std::string TestLocale();

// The top-level window of process pid (any pid when 0) whose title begins with
// title; waits up to timeoutMs. Only visible ones when visibleOnly.
HWND WaitForWindow(const std::string& title, DWORD timeoutMs, DWORD pid = 0,
                   bool visibleOnly = false);
// A modal dialog shows itself again when its queue first goes empty; a hide
// that arrives before that is undone. Round trips through the dialog's
// message loop let that moment pass before a test acts on the window.
void SettleModalDialog(HWND window);

// Waits until the window is visible (or hidden, with visible false).
bool WaitForVisibility(HWND window, bool visible, DWORD timeoutMs);

struct MessageBoxInfo {
    HWND window = nullptr;
    std::string title;
    std::string text;
};
// A message box (dialog class with a static text 0xFFFF) of process pid (any
// when 0); waits up to timeoutMs.
bool WaitForMessageBox(MessageBoxInfo& box, DWORD timeoutMs, DWORD pid = 0);
// Presses a button of a box or dialog (IDOK by default).
void PressButton(HWND window, int id = IDOK);
// True when no message box of pid shows up within timeoutMs.
bool NoMessageBoxFor(DWORD timeoutMs, DWORD pid = 0);

// Reads a profile value; def when missing.
std::string ReadIni(const std::string& file, const char* section, const char* key,
                    const char* def = "");
bool WriteIni(const std::string& file, const char* section, const char* key, const char* value);
// A string value below HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER.
bool ReadRegistryString(HKEY root, const std::string& keyPath, const char* name,
                        std::string& value);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
bool RemoveTree(const std::string& path);

// Saves a screenshot of the whole display as a PNG under the build tree's
// artifacts folder; returns its Linux path, empty when it failed.
std::string SaveDesktopScreenshot(const std::string& name);
// name, with the test's locale appended when it runs under one.
std::string ScreenshotName(const std::string& name);

// Sends a Unix signal ("STOP", "CONT") to the Unix processes whose command
// line holds pattern (letters, digits and '-'), as a system under load or a
// debugger would stop them.
bool SignalUnixProcesses(const std::string& pattern, const char* signal);

// Collects what processes write to the debugger output while it lives, the
// way a debug viewer does: through the system's shared debug buffer, which a
// process without a debugger writes to.
class DebugOutput {
public:
    DebugOutput();
    ~DebugOutput();
    DebugOutput(const DebugOutput&) = delete;
    DebugOutput& operator=(const DebugOutput&) = delete;

    bool ok() const { return m_thread != nullptr; }
    // The strings written so far by process pid (any when 0), in order.
    std::vector<std::string> Lines(DWORD pid = 0);

private:
    static DWORD WINAPI Collect(LPVOID self);

    HANDLE m_bufferReady = nullptr;
    HANDLE m_dataReady = nullptr;
    HANDLE m_mapping = nullptr;
    const char* m_view = nullptr;
    HANDLE m_stop = nullptr;
    HANDLE m_thread = nullptr;
    CRITICAL_SECTION m_lock;
    std::vector<std::pair<DWORD, std::string>> m_lines;
};

// The build's output folder (Tavrin.exe, sti.dll, tools) and the source tree,
// as Windows paths.
std::string BinaryDir();
std::string SourceDir();

}  // namespace e2e
