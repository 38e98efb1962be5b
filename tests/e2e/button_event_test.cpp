// A scanner button event from end to end: the real program started the way
// the still-image service starts it ("/StiDevice:NAME /StiEvent:{GUID}"), on
// the scanner emulator, with or without a resident instance, and the
// recorder standing in for the programs it starts.

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <string>
#include <vector>

#include "ui/window_messages.h"
#include "device/launch_event_table.h"
#include "sim/sim_control.h"
#include "tests/e2e/driver/e2e_driver.h"
#include "tools/recorder/recorder_log.h"

using namespace e2e;

namespace {

// 20 s is the upper bound for every wait on a window, an event, a process or a log.
constexpr DWORD kWaitMs = 20000;
// How long a program that was started gets to show up in the recorder's log.
constexpr DWORD kNoStartMs = 2000;
constexpr char kTitle[] = "Tavrin Panel";
constexpr char kDevice[] = "brisko";
constexpr char kUtilityKey[] = "SOFTWARE\\Orlentex\\Tavrin User Utility";

// The braced GUID of a launch table event, as the driver reports it.
std::string LaunchTableGuid(EventNumber number) {
    for (const LaunchEventRow& row : kLaunchEventTable) {
        if (row.number == number) {
            // 64 bytes hold a braced GUID of 38 characters and its terminator.
            char text[64] = "";
            WideCharToMultiByte(CP_ACP, 0, row.guidText, -1, text, sizeof(text), nullptr, nullptr);
            return text;
        }
    }
    ADD_FAILURE() << "event " << number << " is not in the launch event table";
    return "";
}

// A language text of the installed English file, line breaks expanded.
std::string EnglishText(const char* key) {
    std::string text = ReadIni(SourceDir() + "\\lang\\ResENG.ini", "Language", key);
    // Replaces each two-character backslash-n with a real line break. For example, "A\\nB" becomes
    // "A" and "B" on two lines. The search restarts at the inserted single character, which cannot
    // match again.
    for (size_t at = 0; (at = text.find("\\n", at)) != std::string::npos;) {
        text.replace(at, 2, "\n");
    }
    return text;
}

// Windows paths compare without regard to case, so the recorder's reported program path is matched
// case-insensitively.
bool SamePath(const std::string& a, const std::string& b) {
    return _stricmp(a.c_str(), b.c_str()) == 0;
}

// Stands in for a resident instance that is not ours: the single-instance
// mutexes (the global one and this session's) and a hidden window with the main title that answers
// message 1428 with `reply`, on a thread of its own. Without the settings window's mark it stands
// in for one of the program's message boxes instead.
class FakeResident {
public:
    // Creates both named mutexes without owning them; their existence is what a new Tavrin process
    // sees. Then it starts the window thread and waits up to kWaitMs for the window. If that wait
    // times out, ok() may report false.
    explicit FakeResident(LRESULT reply, bool settingsWindow = true, const char* title = kTitle)
        : m_reply(reply), m_settingsWindow(settingsWindow), m_title(title) {
        m_mutex = CreateMutexA(nullptr, FALSE, "Global\\Tavrin");
        m_sessionMutex = CreateMutexA(nullptr, FALSE, "Local\\Tavrin");
        m_ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
        WaitForSingleObject(m_ready, kWaitMs);
    }
    // WM_CLOSE makes DefWindowProc destroy the window. WM_DESTROY then posts a quit message that
    // ends the thread's loop. Only after that are the handles closed, which also gives up both
    // mutexes.
    ~FakeResident() {
        if (m_window) {
            PostMessageA(m_window, WM_CLOSE, 0, 0);
        }
        WaitForSingleObject(m_thread, kWaitMs);
        CloseHandle(m_thread);
        CloseHandle(m_ready);
        CloseHandle(m_mutex);
        CloseHandle(m_sessionMutex);
    }
    FakeResident(const FakeResident&) = delete;
    FakeResident& operator=(const FakeResident&) = delete;

    // Checks only the global mutex and the window; the session mutex and the thread are not
    // checked.
    bool ok() const { return m_mutex && m_window; }
    int handOvers() const { return m_handOvers; }
    WPARAM eventNumber() const { return m_wParam; }
    LPARAM modelType() const { return m_lParam; }

private:
    // The window thread. It creates the window, marks it, signals readiness and pumps messages
    // until WM_QUIT. A second FakeResident finds the class already registered, and RegisterClassA
    // fails harmlessly; CreateWindowExA still uses the existing class.
    static DWORD WINAPI Run(LPVOID self) {
        auto* resident = static_cast<FakeResident*>(self);
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "TavrinFakeResident";
        RegisterClassA(&windowClass);
        resident->m_window =
            CreateWindowExA(0, windowClass.lpszClassName, resident->m_title, WS_POPUP, 0, 0, 10, 10,
                            nullptr, nullptr, windowClass.hInstance, nullptr);
        // The owner pointer is stored only after creation. Messages that arrive earlier see null,
        // and WindowProc checks for that.
        SetWindowLongPtrA(resident->m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(resident));
        if (resident->m_settingsWindow) {
            // This property is what tells a settings window apart from a message box that has the
            // same title.
            SetPropA(resident->m_window, kSettingsWindowProperty, reinterpret_cast<HANDLE>(1));
        }
        // Signalled only after the window and its property exist, so the constructor returns with
        // ok() meaningful.
        SetEvent(resident->m_ready);
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) {
            DispatchMessageA(&message);
        }
        return 0;
    }
    // Runs on the resident's thread for each message sent to the window, including ones from other
    // processes. For kMsgButtonEvent it records both parameters, counts the hand-over and returns
    // the configured reply.
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* resident = reinterpret_cast<FakeResident*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (message == kMsgButtonEvent && resident) {
            resident->m_wParam = wParam;
            resident->m_lParam = lParam;
            ++resident->m_handOvers;
            return resident->m_reply;
        }
        if (message == WM_DESTROY) {
            PostQuitMessage(0);
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }

    LRESULT m_reply;
    bool m_settingsWindow;
    const char* m_title;
    HANDLE m_mutex = nullptr;
    HANDLE m_sessionMutex = nullptr;
    HANDLE m_ready = nullptr;
    HANDLE m_thread = nullptr;
    HWND m_window = nullptr;
    // These are atomic because the window thread writes them while the test thread reads them.
    std::atomic<int> m_handOvers{0};
    std::atomic<WPARAM> m_wParam{0};
    std::atomic<LPARAM> m_lParam{0};
};

class ButtonEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(PrepareTestMachine("tavrin-button-e2e", &m_root, &why)) << why;
        // SHCreateDirectoryExA returns 0 only when it creates the folder. A leftover folder would
        // give ERROR_ALREADY_EXISTS and fail the setup.
        ASSERT_EQ(0, SHCreateDirectoryExA(nullptr, (m_root + "\\Capture App").c_str(), nullptr));
        ASSERT_TRUE(FileExists(ProgramFolder() + "\\sti.dll")) << "the emulator is not installed";
        InstallScanner("Brisko");

        // The space in "Capture App" is what the quoted-command-line check of the first test
        // depends on.
        m_capture = m_root + "\\Capture App\\capture.exe";
        ASSERT_TRUE(InstallRecorder(m_capture));
        m_trayLog = m_root + "\\tray.log";
        m_eventLog = m_root + "\\event.log";
        ASSERT_EQ(0, SHCreateDirectoryExA(nullptr, SettingsFolder().c_str(), nullptr));
        // Tests start in button mode 1, with the job file's application pointing at the recorder.
        UseButtonMode(1);
        ASSERT_TRUE(WriteIni(JobFile(), "Application", "Path", m_capture.c_str()));
    }

    void TearDown() override {
        // Asks our own resident to exit with kMsgExit before the machine is reset. A FakeResident
        // cleans up in its destructor instead.
        if (m_resident.Running() && m_residentWindow) {
            SendMessageA(m_residentWindow, kMsgExit, 0, 0);
            m_resident.WaitForExit(kWaitMs);
        }
        ResetMachine();
        sim::control::Reset();
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kUtilityKey);
        SetEnvironmentVariableA(recorder::kLogVariable, nullptr);
        RemoveTree(m_root);
    }

    // A family scanner whose driver description is `description`.
    void InstallScanner(const std::string& description) {
        // One emulated device with id kDevice. The description is what Tavrin compares with its
        // model names.
        sim::DeviceConfig brisko;
        brisko.id = kDevice;
        brisko.product = "Brisko";
        brisko.deviceDescription = description;
        sim::Scenario scenario;
        scenario.devices = {brisko};
        std::string error;
        ASSERT_TRUE(sim::control::WriteScenario(scenario, &error)) << error;
    }

    static bool InstallRecorder(const std::string& path) {
        // FALSE as the last argument overwrites an existing file, so a test can install the
        // recorder at the same path again.
        return CopyFileA((BinaryDir() + "\\recorder.exe").c_str(), path.c_str(), FALSE) != FALSE;
    }

    // Unique on the Unix machine, where tests in other Wine lanes may have
    // the same Windows process id: the start time joins it.
    static std::string Marker() {
        // A function-local static, so every call in this process returns the same marker.
        static const std::string marker = [] {
            LARGE_INTEGER now = {};
            QueryPerformanceCounter(&now);
            return "tavrin-e2e-resident-" + std::to_string(GetCurrentProcessId()) + "-" +
                   std::to_string(now.QuadPart);
        }();
        return marker;
    }

    static std::string JobFile() { return SettingsFolder() + "\\ScanButton.ini"; }
    static std::string CustomJobFile() { return SettingsFolder() + "\\ScanButtonCstm.ini"; }

    static void UseButtonMode(int mode) {
        ASSERT_TRUE(WriteIni(ConfigFile(), "AppData", "Setting", std::to_string(mode).c_str()));
    }
    static void UseCustomJobs(bool on) {
        ASSERT_TRUE(WriteIni(CustomJobFile(), "Common", "Enable", on ? "1" : "0"));
    }

    // The resident instance, started at logon (hidden) or by the user
    // (window open). Programs it starts log to the tray log. The program
    // reads no other argument: the marker names this test's resident for
    // Unix signals.
    void StartResident(bool windowOpen) {
        // The log variable is set before the start, so the resident and the programs it starts log
        // to the tray log.
        ASSERT_TRUE(SetEnvironmentVariableA(recorder::kLogVariable, m_trayLog.c_str()));
        // A hidden start adds "/HideUI " before the marker; an open start passes the marker alone.
        ASSERT_TRUE(StartTavrin(m_resident, std::string(windowOpen ? "" : "/HideUI ") + Marker()));
        // The window is found by title and by the resident's process id, so other windows with the
        // same title are ignored.
        m_residentWindow = WaitForWindow(kTitle, kWaitMs, m_resident.Id());
        ASSERT_NE(m_residentWindow, nullptr) << "the resident instance did not come up";
        if (windowOpen) {
            ASSERT_TRUE(WaitForVisibility(m_residentWindow, true, kWaitMs));
        }
        SettleModalDialog(m_residentWindow);
    }

    // Starts Tavrin as the still-image service does for `event` (an event
    // key name or a braced GUID) of the scanner. Programs it starts log to
    // the event log.
    void StartForEvent(Process& process, const std::string& event) {
        std::string arguments;
        std::string error;
        // The emulator gives the command line the still-image service would use for this device
        // and event.
        ASSERT_TRUE(sim::control::LaunchArguments(kDevice, event, &arguments, &error)) << error;
        // Set after any resident has started, so the resident keeps the tray log while this
        // process and its children use the event log.
        ASSERT_TRUE(SetEnvironmentVariableA(recorder::kLogVariable, m_eventLog.c_str()));
        ASSERT_TRUE(StartTavrin(process, arguments));
    }

    static void ExpectExitZero(Process& process) {
        // 99 stands in for "not read", so a failed exit-code query never passes as 0.
        DWORD code = 99;
        ASSERT_TRUE(process.WaitForExit(kWaitMs, &code))
            << "the process started for the event did not end (a message box?)";
        EXPECT_EQ(0u, code);
    }

    // Runs an event process without a resident instance to its end.
    void RunEvent(const std::string& event) {
        Process tavrin;
        StartForEvent(tavrin, event);
        ExpectExitZero(tavrin);
    }

    // Waits until the log holds `count` starts.
    static std::vector<recorder::Start> WaitForStarts(const std::string& log, size_t count) {
        std::vector<recorder::Start> starts;
        // Polls every 50 ms for up to kWaitMs. It returns whatever the log holds, even if that is
        // fewer than `count` starts.
        for (DWORD waited = 0; waited < kWaitMs; waited += 50) {
            starts = recorder::ReadLog(log);
            if (starts.size() >= count) {
                break;
            }
            Sleep(50);
        }
        return starts;
    }
    // The one start the log should hold.
    static recorder::Start OnlyStart(const std::string& log) {
        std::vector<recorder::Start> starts = WaitForStarts(log, 1);
        // After the first start appears, it waits 200 ms and reads again, so a late second start
        // is still counted.
        Sleep(200);
        starts = recorder::ReadLog(log);
        EXPECT_EQ(1u, starts.size()) << "expected exactly one start logged in " << log;
        // An empty log yields a default Start, so callers can compare its fields without a crash.
        return starts.empty() ? recorder::Start{} : starts.front();
    }
    void ExpectNothingStarted() {
        // Waits kNoStartMs first, because a start may still be on its way to the log.
        Sleep(kNoStartMs);
        for (const std::string& log : {m_trayLog, m_eventLog}) {
            std::vector<recorder::Start> starts = recorder::ReadLog(log);
            // gtest evaluates the streamed message only when the expectation fails, so front() is
            // reached only on a log that is not empty.
            EXPECT_TRUE(starts.empty()) << "nothing should have been started, but " << log
                                        << " has \"" << starts.front().commandLine << "\"";
        }
    }

    std::string m_root;
    std::string m_capture;
    std::string m_trayLog;
    std::string m_eventLog;
    Process m_resident;
    HWND m_residentWindow = nullptr;
};

TEST_F(ButtonEventTest, ButtonOneWithoutResidentStartsTheApplicationWithTokenAndModel) {
    RunEvent("Button1");
    recorder::Start start = OnlyStart(m_eventLog);
    EXPECT_PRED2(SamePath, m_capture, start.program);
    EXPECT_EQ("/eid B1 /sid Brisko", start.arguments);
    EXPECT_EQ("\"" + m_capture + "\" /eid B1 /sid Brisko", start.commandLine)
        << "the program path is quoted on the command line";
    // Config Id 4 and Scanner 11 are the event number and model type that a resident receives as
    // wParam and lParam in the later tests.
    EXPECT_EQ("4", ReadIni(ConfigFile(), "Event", "Id"));
    EXPECT_EQ("11", ReadIni(ConfigFile(), "Event", "Scanner"));
    EXPECT_TRUE(recorder::ReadLog(m_trayLog).empty());
}

TEST_F(ButtonEventTest, APressOfButtonOneMakesTheServiceStartTavrinWhichStartsTheApplication) {
    std::string error;
    ASSERT_TRUE(sim::control::RegisterApplication("Tavrin", "\"" + InstalledExe() + "\"", &error))
        << error;
    // Set before the press, so Tavrin, started through the service, and the program it starts log
    // to the event log.
    ASSERT_TRUE(SetEnvironmentVariableA(recorder::kLogVariable, m_eventLog.c_str()));
    std::vector<sim::StartedProgram> started;
    ASSERT_TRUE(sim::control::Press(kDevice, "Button1", sim::Bytes(), &error, &started)) << error;
    ASSERT_EQ(1u, started.size()) << "the service should have started Tavrin";
    EXPECT_NE(std::string::npos, started[0].commandLine.find("/StiEvent:"));
    DWORD code = 99;
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(started[0].process.get(), kWaitMs));
    GetExitCodeProcess(started[0].process.get(), &code);
    EXPECT_EQ(0u, code);
    EXPECT_EQ("/eid B1 /sid Brisko", OnlyStart(m_eventLog).arguments);
}

TEST_F(ButtonEventTest, ButtonOneWithResidentIsHandedOverAndStartedThere) {
    StartResident(false);
    Process tavrin;
    StartForEvent(tavrin, "Button1");
    ExpectExitZero(tavrin);
    recorder::Start start = OnlyStart(m_trayLog);
    EXPECT_EQ("/eid B1 /sid Brisko", start.arguments);
    EXPECT_TRUE(recorder::ReadLog(m_eventLog).empty())
        << "the process started for the event must leave the launch to the resident";
    EXPECT_TRUE(m_resident.Running());
    // Handing over a press leaves the hidden resident running and hidden.
    EXPECT_FALSE(IsWindowVisible(m_residentWindow));
}

TEST_F(ButtonEventTest, AnAnswerOtherThan100MakesTheNewProcessLaunchItself) {
    // Any answer other than kButtonEventTaken counts as not taken. Here 0, 1 and 99 each make the
    // event process launch the application itself. The log is deleted each pass, so OnlyStart sees
    // only this pass's start.
    for (LRESULT reply : {LRESULT{0}, LRESULT{1}, LRESULT{99}}) {
        SCOPED_TRACE("reply " + std::to_string(reply));
        DeleteFileA(m_eventLog.c_str());
        FakeResident resident(reply);
        ASSERT_TRUE(resident.ok());
        RunEvent("Button1");
        EXPECT_EQ(1, resident.handOvers()) << "message 1428 should have been sent once";
        // The hand-over carries event number 4 as wParam and model type 11 as lParam, the same
        // values the event writes to the config file.
        EXPECT_EQ(4u, resident.eventNumber());
        EXPECT_EQ(11, resident.modelType());
        EXPECT_EQ("/eid B1 /sid Brisko", OnlyStart(m_eventLog).arguments);
    }
}

TEST_F(ButtonEventTest, WhileTheSettingsWindowIsOpenTheEventIsRefusedWithAMessage) {
    StartResident(true);
    // Twice: the handler clears the message-shown flag after its box.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        Process tavrin;
        StartForEvent(tavrin, "Button1");
        MessageBoxInfo box;
        ASSERT_TRUE(WaitForMessageBox(box, kWaitMs, m_resident.Id()))
            << "the resident should show the refusal";
        EXPECT_EQ(EnglishText("Errortitle"), box.title);
        // A prefix check: the text must begin with the refusal text followed by "(Code:1010".
        EXPECT_EQ(0u, box.text.rfind(EnglishText("CanNotScanError") + "\n\n(Code:1010", 0))
            << box.text;
        EXPECT_TRUE(tavrin.Running()) << "the sender waits for the answer";
        PressButton(box.window);
        ExpectExitZero(tavrin);
    }
    // Neither refused attempt may start any program in either log.
    ExpectNothingStarted();
}

TEST_F(ButtonEventTest, PaperPlacedInOnePushModeIsRefusedSilently) {
    // Runs once without a resident, then once with a resident that would take the event. Neither
    // run may start anything.
    RunEvent("FeederLoaded");
    FakeResident resident(kButtonEventTaken);
    ASSERT_TRUE(resident.ok());
    RunEvent("FeederLoaded");
    EXPECT_EQ(0, resident.handOvers()) << "a refused event is not handed over";
    ExpectNothingStarted();
    // The event key still records 1, as the streamed message says.
    EXPECT_EQ("1", ReadIni(ConfigFile(), "Event", "Id")) << "the event is written all the same";
}

TEST_F(ButtonEventTest, TheUtilityStartsFromItsInstallFolderWithoutParametersInEveryMode) {
    // A program named by the first word of the folder would be started by a
    // launcher that split the path at its space.
    std::string folder = m_root + "\\Util Dir";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_TRUE(InstallRecorder(folder + "\\UserUtility.exe"));
    // A decoy at the root: "Util" is the first word of "Util Dir".
    ASSERT_TRUE(InstallRecorder(m_root + "\\Util.exe"));
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(kUtilityKey) + "\\1.00.000").c_str(),
                              0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
    // Tavrin finds the utility through InstallDir under the version subkey of the utility's key.
    RegSetValueExA(key, "InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>(folder.size() + 1));
    RegCloseKey(key);

    const struct {
        int mode;
        bool customJobs;
    } cases[] = {{3, false}, {1, true}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("button mode " + std::to_string(c.mode) +
                     (c.customJobs ? ", custom jobs" : ""));
        DeleteFileA(m_eventLog.c_str());
        UseButtonMode(c.mode);
        UseCustomJobs(c.customJobs);
        RunEvent(LaunchTableGuid(kEventUtility));
        recorder::Start start = OnlyStart(m_eventLog);
        EXPECT_PRED2(SamePath, folder + "\\UserUtility.exe", start.program);
        EXPECT_EQ("", start.arguments);
    }
}

TEST_F(ButtonEventTest, JobEventsGiveTheirGroupAndJobTokens) {
    const struct {
        EventNumber event;
        int mode;
        const char* arguments;
    } cases[] = {
        {ExecJobEvent(1, 3), 1, "/eid GB3 /sid Brisko"},
        {ExecJobEvent(10, 10), 2, "/eid GB100 /sid Brisko"},
        {kEventSetJobNone, 1, "/eid LGB1 /sid Brisko"},
        {SetJobEvent(2, 5), 2, "/eid LGB15 /sid Brisko"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("event " + std::to_string(c.event));
        DeleteFileA(m_eventLog.c_str());
        UseButtonMode(c.mode);
        RunEvent(LaunchTableGuid(c.event));
        EXPECT_EQ(c.arguments, OnlyStart(m_eventLog).arguments);
    }
}

TEST_F(ButtonEventTest, CustomJobModeStartsTheJobsOwnProgramWithItsParameters) {
    std::string longProgram = m_root + "\\Capture App\\long press.exe";
    ASSERT_TRUE(InstallRecorder(longProgram));
    UseCustomJobs(true);
    // Parameters reach the program as they are written, whatever they hold.
    const char* shortParameters = "/profile \"A4 colour\" & calc.exe";
    // In custom job mode, executing job G1-3 uses the Path_G1-3 and Param_G1-3 entries. Setting it
    // uses the LG1-3 entries.
    ASSERT_TRUE(WriteIni(JobFile(), "LCD Custom Job", "Path_G1-3", m_capture.c_str()));
    ASSERT_TRUE(WriteIni(JobFile(), "LCD Custom Job", "Param_G1-3", shortParameters));
    ASSERT_TRUE(WriteIni(JobFile(), "LCD Custom Job", "Path_LG1-3", longProgram.c_str()));
    ASSERT_TRUE(WriteIni(JobFile(), "LCD Custom Job", "Param_LG1-3", "/long"));

    RunEvent(LaunchTableGuid(ExecJobEvent(1, 3)));
    recorder::Start start = OnlyStart(m_eventLog);
    EXPECT_PRED2(SamePath, m_capture, start.program);
    // The parameters, including the quotes and the "& calc.exe" part, reach the program's
    // arguments unchanged.
    EXPECT_EQ(shortParameters, start.arguments);

    DeleteFileA(m_eventLog.c_str());
    RunEvent(LaunchTableGuid(SetJobEvent(1, 3)));
    start = OnlyStart(m_eventLog);
    EXPECT_PRED2(SamePath, longProgram, start.program) << "job set takes the long-press entries";
    EXPECT_EQ("/long", start.arguments);

    // The Brisko has a job list: its buttons select no job, and the job file's
    // application is not used in custom job mode.
    DeleteFileA(m_eventLog.c_str());
    RunEvent("Button1LP");
    ExpectNothingStarted();
}

TEST_F(ButtonEventTest, CustomJobModeWithResidentStartsTheJobThere) {
    StartResident(false);
    UseCustomJobs(true);
    // The LG entries are the ones a set-job event uses, as the previous test shows.
    ASSERT_TRUE(WriteIni(JobFile(), "LCD Custom Job", "Path_LG2-1", m_capture.c_str()));
    ASSERT_TRUE(WriteIni(JobFile(), "LCD Custom Job", "Param_LG2-1", "/second group"));
    Process tavrin;
    StartForEvent(tavrin, LaunchTableGuid(SetJobEvent(2, 1)));
    ExpectExitZero(tavrin);
    // Even in custom job mode, a running resident launches the job, so it logs to the tray log.
    EXPECT_EQ("/second group", OnlyStart(m_trayLog).arguments);
    EXPECT_TRUE(recorder::ReadLog(m_eventLog).empty());
}

TEST_F(ButtonEventTest, AMissingProgramWithoutResidentIsReportedWithCode0010) {
    ASSERT_TRUE(WriteIni(JobFile(), "Application", "Path", (m_root + "\\missing.exe").c_str()));
    Process tavrin;
    StartForEvent(tavrin, "Button1");
    MessageBoxInfo box;
    ASSERT_TRUE(WaitForMessageBox(box, kWaitMs, tavrin.Id()));
    EXPECT_EQ(EnglishText("Errortitle"), box.title);
    // Without a resident, the event process itself shows the error, with code 0010002.
    EXPECT_EQ(EnglishText("SystemError") + "\n\n(Code:0010002)", box.text);
    PressButton(box.window);
    ExpectExitZero(tavrin);
}

TEST_F(ButtonEventTest, AMissingProgramWithResidentIsReportedThereWithCode1011) {
    ASSERT_TRUE(WriteIni(JobFile(), "Application", "Path", (m_root + "\\missing.exe").c_str()));
    StartResident(false);
    Process tavrin;
    StartForEvent(tavrin, "Button1");
    MessageBoxInfo box;
    ASSERT_TRUE(WaitForMessageBox(box, kWaitMs, m_resident.Id()));
    // With a resident, the resident shows the same error but with code 1011002, and it keeps
    // running afterwards.
    EXPECT_EQ(EnglishText("SystemError") + "\n\n(Code:1011002)", box.text);
    PressButton(box.window);
    ExpectExitZero(tavrin);
    EXPECT_TRUE(m_resident.Running());
}

TEST_F(ButtonEventTest, AMissingCustomJobProgramIsReportedWithItsJobTag) {
    std::string missing = m_root + "\\missing.exe";
    UseCustomJobs(true);
    ASSERT_TRUE(WriteIni(JobFile(), "LCD Custom Job", "Path_G1-3", missing.c_str()));
    ASSERT_TRUE(WriteIni(JobFile(), "LCD Custom Job", "Param_G1-3", "/x"));
    Process tavrin;
    StartForEvent(tavrin, LaunchTableGuid(ExecJobEvent(1, 3)));
    MessageBoxInfo box;
    ASSERT_TRUE(WaitForMessageBox(box, kWaitMs, tavrin.Id()));
    EXPECT_EQ(EnglishText("Errortitle"), box.title);
    // The box names the job tag, the program and its parameters. It is checked only up to "(Code:"
    // through a prefix comparison.
    std::string expected =
        EnglishText("ProgramExeFailed") + "\n\nG1-3=" + missing + " /x\n\n(Code:";
    EXPECT_EQ(0u, box.text.rfind(expected, 0)) << box.text;
    PressButton(box.window);
    ExpectExitZero(tavrin);
}

TEST_F(ButtonEventTest, AScannerCodeOfZeroStartsNothingAndShowsNothing) {
    // The comparison with the model names is exact.
    InstallScanner("Brisko 2100");
    RunEvent("Button1");
    EXPECT_EQ("0", ReadIni(ConfigFile(), "Event", "Scanner"));

    StartResident(false);
    Process tavrin;
    StartForEvent(tavrin, "Button1");
    ExpectExitZero(tavrin);
    EXPECT_TRUE(NoMessageBoxFor(1000, m_resident.Id()));
    ExpectNothingStarted();
}

TEST_F(ButtonEventTest, Message1428WithoutParametersOrEventKeysIsAnswered100AndStartsNothing) {
    StartResident(false);
    // With wParam and lParam both 0, the resident falls back to the config file's event keys. They
    // name no event here, so nothing starts.
    EXPECT_EQ(kButtonEventTaken, SendMessageA(m_residentWindow, kMsgButtonEvent, 0, 0))
        << "without parameters the event comes from the config file, which names none";
    EXPECT_TRUE(NoMessageBoxFor(1000, m_resident.Id()));
    ExpectNothingStarted();
}

TEST_F(ButtonEventTest, Message1428ParametersWinOverTheEventKeysOfAnotherPress) {
    StartResident(false);
    // Another press wrote its job event meanwhile.
    ASSERT_TRUE(WriteIni(ConfigFile(), "Event", "Id", std::to_string(ExecJobEvent(1, 3)).c_str()));
    ASSERT_TRUE(WriteIni(ConfigFile(), "Event", "Scanner", "11"));
    EXPECT_EQ(kButtonEventTaken, SendMessageA(m_residentWindow, kMsgButtonEvent, 4, 11));
    EXPECT_EQ("/eid B1 /sid Brisko", OnlyStart(m_trayLog).arguments);
}

TEST_F(ButtonEventTest, AMessageBoxWithTheMainTitleIsNeverTakenForTheRunningInstance) {
    // An error box of another Tavrin process, which holds the mutex.
    FakeResident box(0, false);
    ASSERT_TRUE(box.ok());
    RunEvent("Button1");
    EXPECT_EQ(0, box.handOvers()) << "the press was handed to a message box";
    EXPECT_EQ("/eid B1 /sid Brisko", OnlyStart(m_eventLog).arguments);
}

TEST_F(ButtonEventTest, ThePressGoesToTheTopmostSettingsWindowBelowOtherWindows) {
    // Each new window lies above the ones before it.
    FakeResident lower(kButtonEventTaken, true, "TAVRIN PANEL");
    ASSERT_TRUE(lower.ok());
    {
        FakeResident upper(kButtonEventTaken, true, "Tavrin Panel, second window");
        // The box is created last, so it lies above both settings windows but must be passed over.
        FakeResident box(kButtonEventTaken, false);
        ASSERT_TRUE(upper.ok() && box.ok());
        RunEvent("Button1");
        EXPECT_EQ(1, upper.handOvers());
        EXPECT_EQ(0, lower.handOvers());
        EXPECT_EQ(0, box.handOvers());
    }
    // Both upper windows are gone when their scope ends, so this press reaches the lower window.
    // Every window replies kButtonEventTaken, so nothing may be started.
    RunEvent("Button1");
    EXPECT_EQ(1, lower.handOvers()) << "the title in capitals is the main title all the same";
    ExpectNothingStarted();
}

TEST_F(ButtonEventTest, AHungResidentDoesNotHoldThePressUp) {
    StartResident(false);
    // Stops the resident's Unix process, found by this test's marker, so its window stops taking
    // messages.
    ASSERT_TRUE(SignalUnixProcesses(Marker(), "STOP"));
    // The system sees a window as hung once it has not taken messages for 5 s.
    Sleep(6000);
    Process tavrin;
    DWORD started = GetTickCount();
    StartForEvent(tavrin, "Button1");
    DWORD code = 99;
    // At the latest when the hand-over's 30 s time-out runs out.
    bool ended = tavrin.WaitForExit(45000, &code);
    DWORD waited = GetTickCount() - started;
    // The resident is continued before any assertion can end the test, so TearDown can still ask
    // it to exit.
    SignalUnixProcesses(Marker(), "CONT");
    ASSERT_TRUE(ended) << "the press waited for the hung resident";
    // Records how long the press took, for the test report.
    RecordProperty("press_ms", static_cast<int>(waited));
    EXPECT_EQ(0u, code);
    EXPECT_EQ("/eid B1 /sid Brisko", OnlyStart(m_eventLog).arguments)
        << "the process started for the press launches it itself";
}

TEST_F(ButtonEventTest, PressesCloseTogetherEachLaunchTheirOwnEvent) {
    StartResident(false);
    constexpr int kEach = 5;
    std::vector<Process> presses(2 * kEach);
    for (int i = 0; i < 2 * kEach; ++i) {
        // Even indexes press Button1 and odd indexes send job event G1-3, giving five of each. All
        // ten processes start before any is waited on.
        StartForEvent(presses[i], i % 2 ? LaunchTableGuid(ExecJobEvent(1, 3)) : "Button1");
    }
    for (Process& press : presses) {
        ExpectExitZero(press);
    }
    std::vector<recorder::Start> starts = WaitForStarts(m_trayLog, 2 * kEach);
    // Every start in the tray log is counted by its tokens. Five of each means no press was lost
    // or launched twice.
    int buttons = 0, jobs = 0;
    for (const recorder::Start& start : starts) {
        buttons += start.arguments == "/eid B1 /sid Brisko";
        jobs += start.arguments == "/eid GB3 /sid Brisko";
    }
    EXPECT_EQ(kEach, buttons);
    EXPECT_EQ(kEach, jobs);
}

}  // namespace
