// How a resident program ends besides message 1426 — at logoff, shutdown or
// when the Restart Manager closes it for an upgrade, and when the setup package
// sets the stop event — and how a start treats a single-instance mutex whose
// security refuses it. The resident holds the emulated scanner through its
// event monitor, so the emulator's capture shows whether it let go.

#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "frame/owners.h"
#include "sim/sim_control.h"
#include "tests/e2e/driver/e2e_driver.h"
#include "ui/window_messages.h"

using namespace e2e;

namespace {

constexpr DWORD kWaitMs = 20000;
constexpr char kTitle[] = "Tavrin Panel";
constexpr char kBrisko[] = "brisko";

// Whether the shell still has the icon of this window.
bool TrayIconExists(HWND owner) {
    NOTIFYICONDATAA probe = {};
    probe.cbSize = sizeof(probe);
    probe.hWnd = owner;
    probe.uID = 0;
    return Shell_NotifyIconA(NIM_MODIFY, &probe) == TRUE;
}

class ResidentEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(PrepareTestMachine("tavrin-end-e2e", &m_root, &why)) << why;
        ASSERT_TRUE(WriteBriskoScenario(kBrisko, &why)) << why;
        ASSERT_TRUE(sim::control::ClearCapture());
    }

    void TearDown() override {
        if (m_resident.Running() && m_window) {
            SendMessageA(m_window, kMsgExit, 0, 0);
            m_resident.WaitForExit(kWaitMs);
        }
        ResetMachine();
        sim::control::Reset();
        RemoveTree(m_root);
    }

    // A hidden resident whose event monitor has subscribed to the scanner.
    void StartHoldingResident() {
        ASSERT_TRUE(StartTavrin(m_resident, "/HideUI"));
        m_window = WaitForWindow(kTitle, kWaitMs, m_resident.Id());
        ASSERT_NE(m_window, nullptr) << "the resident program did not come up" << CaptureText();
        SettleModalDialog(m_window);
        ASSERT_TRUE(WaitUntil(kWaitMs, [] { return Count("subscribe") > 0; }))
            << "the resident does not hold the scanner" << CaptureText();
        ASSERT_TRUE(TrayIconExists(m_window));
    }

    static size_t Count(const char* kind) {
        std::vector<sim::CaptureEntry> entries;
        sim::control::ReadCapture(&entries, false);
        return sim::control::EntriesOf(entries, kind).size();
    }

    static std::string CaptureText() {
        std::string text;
        sim::control::ReadCaptureText(&text);
        return "\ncapture:\n" + text;
    }

    // The resident ended by itself, with exit code 0, without a message box
    // (a box would keep it running).
    void ExpectEndedCleanly() {
        DWORD code = 99;
        ASSERT_TRUE(m_resident.WaitForExit(kWaitMs, &code)) << "the resident did not end";
        EXPECT_EQ(0u, code);
        EXPECT_FALSE(TrayIconExists(m_window)) << "the icon outlived the program";
        EXPECT_EQ(Count("subscribe"), Count("unsubscribe"))
            << "the event monitor was not stopped" << CaptureText();
        EXPECT_GT(Count("close"), 0u) << "the scanner was not released" << CaptureText();
    }

    std::string m_root;
    Process m_resident;
    HWND m_window = nullptr;
};

// What the Restart Manager sends before an upgrade replaces the files: the
// scanner is let go and the icon removed before the answer, since the system
// may end the process as soon as it has it.
TEST_F(ResidentEndTest, TheRestartManagersCloseRequestEndsTheResidentLikeMessage1426) {
    StartHoldingResident();
    EXPECT_EQ(TRUE, SendMessageA(m_window, WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP));
    EXPECT_TRUE(m_resident.Running()) << "the question alone ends nothing";
    SendMessageA(m_window, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP);
    EXPECT_EQ(Count("subscribe"), Count("unsubscribe"))
        << "still held at the answer" << CaptureText();
    EXPECT_FALSE(TrayIconExists(m_window)) << "the icon is still there at the answer";
    ExpectEndedCleanly();
}

TEST_F(ResidentEndTest, TheEndOfTheSessionEndsTheResidentAndACancelledOneDoesNot) {
    StartHoldingResident();
    EXPECT_EQ(TRUE, SendMessageA(m_window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF));
    SendMessageA(m_window, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    Sleep(500);
    ASSERT_TRUE(m_resident.Running()) << "a cancelled logoff ended the resident";
    EXPECT_TRUE(TrayIconExists(m_window));

    SendMessageA(m_window, WM_QUERYENDSESSION, 0, 0);
    SendMessageA(m_window, WM_ENDSESSION, TRUE, 0);
    ExpectEndedCleanly();
}

// The package's side of the stop event: set it, wait for the copies, reset it.
TEST_F(ResidentEndTest, TheStopEventEndsTheResidentAndEveryCopyStartedWhileItIsSet) {
    StartHoldingResident();
    HANDLE stop = OpenEventA(EVENT_MODIFY_STATE, FALSE, kStopEventName);
    ASSERT_TRUE(stop) << "the resident did not create the stop event";
    ASSERT_TRUE(SetEvent(stop));
    ExpectEndedCleanly();

    Process late;
    ASSERT_TRUE(StartTavrin(late, "/HideUI"));
    DWORD code = 99;
    EXPECT_TRUE(late.WaitForExit(kWaitMs, &code)) << "a copy started while set kept running";
    EXPECT_EQ(0u, code);

    ASSERT_TRUE(ResetEvent(stop));
    CloseHandle(stop);
    ASSERT_TRUE(StartTavrin(m_resident, "/HideUI"));
    m_window = WaitForWindow(kTitle, kWaitMs, m_resident.Id());
    ASSERT_NE(m_window, nullptr);
    SettleModalDialog(m_window);
    EXPECT_TRUE(m_resident.Running()) << "a start after the reset must stay";
}

// The event's security: SYSTEM and administrators may set it, every logged-on
// user may wait on it.
TEST_F(ResidentEndTest, TheStopEventLetsEveryLoggedOnUserWaitOnIt) {
    StartHoldingResident();
    HANDLE stop = OpenEventA(READ_CONTROL, FALSE, kStopEventName);
    ASSERT_TRUE(stop);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, GetSecurityInfo(stop, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION,
                                             nullptr, nullptr, &dacl, nullptr, &descriptor));
    LPSTR text = nullptr;
    ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorA(
        descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr));
    EXPECT_NE(std::string(text).find("(A;;0x100000;;;AU)"), std::string::npos) << text;
    LocalFree(text);
    LocalFree(descriptor);
    CloseHandle(stop);
}

// Lines "<pid> instance-walk ..." of the start-up trace for one process.
int InstanceWalks(const std::string& trace, DWORD pid) {
    std::ifstream file(trace);
    std::string line;
    int walks = 0;
    std::string prefix = std::to_string(pid) + " instance-walk ";
    while (std::getline(file, line)) {
        walks += line.rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return walks;
}

// A start that finds the mutex held and the resident's window there goes
// straight to the hand-over: one walk of the windows, none of the pauses
// between walks. (A mutex whose security refuses us is taken as held too;
// Wine grants it all the same, so single_instance_test shows that decision.)
TEST_F(ResidentEndTest, ASecondStartFindsTheResidentOnTheFirstWalk) {
    StartHoldingResident();
    std::string trace = m_root + "\\trace.txt";
    ASSERT_TRUE(SetEnvironmentVariableA("TAVRIN_TRACE", trace.c_str()));
    Process second;
    bool started = StartTavrin(second);
    SetEnvironmentVariableA("TAVRIN_TRACE", nullptr);
    ASSERT_TRUE(started);
    DWORD code = 99;
    ASSERT_TRUE(second.WaitForExit(kWaitMs, &code));
    EXPECT_EQ(0u, code);
    EXPECT_TRUE(WaitForVisibility(m_window, true, kWaitMs))
        << "the second start did not hand over to the resident";
    EXPECT_EQ(1, InstanceWalks(trace, second.Id()));
}

// A copy in another session (another user, a remote desktop) holds the global
// mutex but has no window this session can find: the start becomes this
// session's resident at once, without walking the windows for it.
TEST_F(ResidentEndTest, ACopyInAnotherSessionDoesNotDelayTheStart) {
    HandleOwner otherSessionsMutex(CreateMutexA(nullptr, FALSE, "Global\\Tavrin"));
    ASSERT_TRUE(otherSessionsMutex);
    std::string trace = m_root + "\\trace.txt";
    ASSERT_TRUE(SetEnvironmentVariableA("TAVRIN_TRACE", trace.c_str()));
    StartHoldingResident();
    SetEnvironmentVariableA("TAVRIN_TRACE", nullptr);
    std::ifstream file(trace);
    std::string first;
    ASSERT_TRUE(std::getline(file, first)) << "the resident wrote no start-up trace";
    EXPECT_EQ(0, InstanceWalks(trace, m_resident.Id()));
}

}  // namespace
