// The setup helper's steps that decide and wait: the start route after
// installation, and the end of running copies before the package removes or
// replaces their files.

#include <gtest/gtest.h>
#include <windows.h>
#include <sddl.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame/owners.h"
#include "setup/helper_exit.h"
#include "setup/program_start.h"
#include "setup/program_stop.h"
#include "ui/window_messages.h"

namespace {

TEST(StartRouteTest, ShellStartsItWheneverThereIsOneAndElevationNeverDoes) {
    struct Case {
        bool shellFound;
        bool elevated;
        StartRoute route;
    };
    const Case cases[] = {
        {true, true, StartRoute::kThroughShell},  // msiexec from an elevated prompt
        {true, false, StartRoute::kThroughShell},
        {false, false, StartRoute::kDirect},  // a user's own token, no shell window
        {false, true, StartRoute::kNone},     // SYSTEM in session 0, or an elevated token
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseStartRoute(c.shellFound, c.elevated), c.route)
            << "shell found " << c.shellFound << ", elevated " << c.elevated;
    }
}

// Copies of Wine's notepad named Tavrin.exe in two folders of the temporary
// folder: a process lives until it is ended, and only its image path tells the
// copies apart.
class RunningCopiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH] = "";
        ASSERT_TRUE(GetTempPathA(sizeof(temp), temp));
        char system[MAX_PATH] = "";
        ASSERT_TRUE(GetSystemDirectoryA(system, sizeof(system)));
        for (const char* name : {"TavrinStopA", "TavrinStopB"}) {
            std::string folder = std::string(temp) + name;
            SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
            m_programs.push_back(folder + "\\Tavrin.exe");
            ASSERT_TRUE(CopyFileA((std::string(system) + "\\notepad.exe").c_str(),
                                  m_programs.back().c_str(), FALSE));
        }
    }
    void TearDown() override {
        for (HANDLE process : m_processes) {
            TerminateProcess(process, 1);
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
        }
        for (const std::string& program : m_programs) {
            DeleteFileA(program.c_str());
        }
    }

    // Starts the copy index; its process id.
    DWORD Start(size_t index) {
        std::string commandLine = "\"" + m_programs[index] + "\"";
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
        PROCESS_INFORMATION started = {};
        if (!CreateProcessA(m_programs[index].c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0,
                            nullptr, nullptr, &startup, &started)) {
            return 0;
        }
        CloseHandle(started.hThread);
        WaitForInputIdle(started.hProcess, 10000);
        m_processes.push_back(started.hProcess);
        return started.dwProcessId;
    }
    HANDLE ProcessOf(size_t started) const { return m_processes[started]; }

    // The stop event as a running copy creates it.
    static HANDLE CreateStopEvent() {
        SECURITY_ATTRIBUTES attributes = {sizeof(attributes), nullptr, FALSE};
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(
                kStopEventSecurity, SDDL_REVISION_1, &attributes.lpSecurityDescriptor, nullptr)) {
            return nullptr;
        }
        LocalOwner descriptor(attributes.lpSecurityDescriptor);
        return CreateEventA(&attributes, TRUE, FALSE, kStopEventName);
    }

    std::vector<std::string> m_programs;
    std::vector<HANDLE> m_processes;
};

TEST_F(RunningCopiesTest, OnlyProcessesOfThatFileAreTheProgramsCopies) {
    DWORD first = Start(0);
    DWORD other = Start(1);
    ASSERT_TRUE(first && other);

    std::string differentCase = m_programs[0];
    CharUpperA(&differentCase[0]);
    for (const std::string& path : {m_programs[0], differentCase}) {
        std::vector<DWORD> found = ProcessesOfProgram(path.c_str());
        EXPECT_EQ(found, std::vector<DWORD>{first}) << path;
    }
    EXPECT_TRUE(ProcessesOfProgram((m_programs[0] + "x").c_str()).empty());
}

// The package sets the event while copies run, waits for them, and resets
// it; here the test ends the copy when it sees the event, as a copy does.
TEST_F(RunningCopiesTest, StopSetsEventUntilCopiesHaveExitedThenResetsIt) {
    HandleOwner stopEvent(CreateStopEvent());
    ASSERT_TRUE(stopEvent) << GetLastError();
    ASSERT_TRUE(Start(0));
    struct Watch {
        HANDLE stopEvent;
        HANDLE copy;
        bool sawEvent;
    } watch = {stopEvent.get(), ProcessOf(0), false};
    HandleOwner watcher(CreateThread(
        nullptr, 0,
        [](LPVOID parameter) -> DWORD {
            auto* w = static_cast<Watch*>(parameter);
            w->sawEvent = WaitForSingleObject(w->stopEvent, 30000) == WAIT_OBJECT_0;
            TerminateProcess(w->copy, 0);
            return 0;
        },
        &watch, 0, nullptr));
    ASSERT_TRUE(watcher);

    EXPECT_EQ(StopProgram(m_programs[0].c_str(), 30000), kDone);

    EXPECT_EQ(WaitForSingleObject(ProcessOf(0), 0), WAIT_OBJECT_0) << "returned before the exit";
    WaitForSingleObject(watcher.get(), 30000);
    EXPECT_TRUE(watch.sawEvent) << "the stop event was not set";
    EXPECT_EQ(WaitForSingleObject(stopEvent.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the stop event was left set: every copy started later would end at once";
}

TEST_F(RunningCopiesTest, CopyThatStaysIsReportedAndEventIsResetAnyway) {
    HandleOwner stopEvent(CreateStopEvent());
    ASSERT_TRUE(stopEvent);
    ASSERT_TRUE(Start(0));

    EXPECT_EQ(StopProgram(m_programs[0].c_str(), 200), kFailed);

    EXPECT_EQ(WaitForSingleObject(ProcessOf(0), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(stopEvent.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

// Copies older than the stop event end on message 1426 to their settings
// window, which they mark; another window with the same title is left alone.
TEST(StopWindowsTest, ExitMessageGoesToMarkedSettingsWindowsOnly) {
    HWND settings = CreateWindowExA(0, "STATIC", "Tavrin Panel", WS_POPUP, 0, 0, 10, 10, nullptr,
                                    nullptr, nullptr, nullptr);
    HWND box = CreateWindowExA(0, "STATIC", "Tavrin Panel", WS_POPUP, 0, 0, 10, 10, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_TRUE(settings && box);
    SetPropA(settings, kSettingsWindowProperty, reinterpret_cast<HANDLE>(1));

    // This process owns the window and cannot exit while it waits.
    EXPECT_EQ(StopProgram("C:\\nowhere\\Tavrin.exe", 200), kFailed);

    MSG message;
    EXPECT_TRUE(PeekMessageA(&message, settings, kMsgExit, kMsgExit, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&message, box, kMsgExit, kMsgExit, PM_REMOVE));
    RemovePropA(settings, kSettingsWindowProperty);
    DestroyWindow(settings);
    DestroyWindow(box);
}

}  // namespace
