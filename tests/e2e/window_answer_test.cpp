// The resident's window keeps answering while it waits for a scanner: a
// probe sends it a message every 50 ms through the whole of an arrival whose
// scanner never answers, an arrival that answers on the third attempt, a
// push to a scanner another program holds and a push to a free scanner, and
// records the longest answer. The bound here is generous; the bench holds
// the tight figure.

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/window_messages.h"
#include "sim/sim_control.h"
#include "tests/e2e/driver/e2e_driver.h"
#include "tests/support/answer_probe.h"

using namespace e2e;

namespace {

constexpr DWORD kWaitMs = 20000;
constexpr DWORD kLongestAnswerMs = 1000;
constexpr char kTitle[] = "Tavrin Panel";
constexpr char kBrisko[] = "brisko";
constexpr char kRetryLine[] = "GetMachineID() retry\n";
constexpr char kReadyEvent[] = "TavrinWindowAnswerTestReady";

class WindowAnswerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(PrepareTestMachine("tavrin-answer-e2e", &m_root, &why)) << why;
        ASSERT_EQ(0, SHCreateDirectoryExA(nullptr, SettingsFolder().c_str(), nullptr));
        std::string jobs = SettingsFolder() + "\\ScanButton.ini";
        ASSERT_TRUE(WriteIni(jobs, "LCD Group", "G1", "Invoices"));
        ASSERT_TRUE(WriteIni(jobs, "LCD Job", "G1-1", "Colour A4"));
        ASSERT_TRUE(WriteIni(jobs, "LCD Enable", "G1-1", "1"));
        ASSERT_TRUE(WriteIni(ConfigFile(), "AppData", "Setting", "1"));
        m_ready = CreateEventA(nullptr, TRUE, FALSE, kReadyEvent);
        ASSERT_NE(m_ready, nullptr);

        ASSERT_TRUE(WriteBriskoScenario(kBrisko, &why)) << why;
        ASSERT_TRUE(StartTavrin(m_resident, "/HideUI"));
        m_window = WaitForWindow(kTitle, kWaitMs, m_resident.Id());
        ASSERT_NE(m_window, nullptr) << "the resident program did not come up" << CaptureText();
        SettleModalDialog(m_window);
        ASSERT_TRUE(sim::control::ClearCapture());
    }

    void TearDown() override {
        if (m_helper.Running()) {
            m_helper.WaitForExit(kWaitMs, nullptr);
        }
        if (m_resident.Running() && m_window) {
            SendMessageA(m_window, kMsgExit, 0, 0);
            DWORD code = 99;
            EXPECT_TRUE(m_resident.WaitForExit(kWaitMs, &code));
            EXPECT_EQ(0u, code);
        }
        CloseHandle(m_ready);
        ResetMachine();
        sim::control::Reset();
        RemoveTree(m_root);
    }

    static std::string CaptureText() {
        std::string text;
        sim::control::ReadCaptureText(&text);
        return "\ncapture:\n" + text;
    }
    // Pushes end with the button-mode flag (E1h, data code BBh).
    static size_t Pushes() {
        std::vector<sim::CaptureEntry> entries;
        sim::control::ReadCapture(&entries, false);
        size_t pushes = 0;
        for (const sim::CaptureEntry& entry : sim::control::EntriesOf(entries, "scsi", kBrisko)) {
            pushes += entry.Field("cdb").compare(0, 6, "e100bb") == 0 ? 1 : 0;
        }
        return pushes;
    }
    size_t RetryLines(DebugOutput& output) {
        std::vector<std::string> lines = output.Lines(m_resident.Id());
        return std::count(lines.begin(), lines.end(), std::string(kRetryLine));
    }

    // The scanner leaves and arrives again, answering as `fault` says.
    void Arrive(const std::string& fault) {
        std::string error;
        ASSERT_TRUE(sim::control::Unplug(kBrisko, true, &error)) << error;
        ASSERT_TRUE(sim::control::SetFault(kBrisko, 1, fault, &error)) << error;
        ASSERT_TRUE(sim::control::ClearCapture());
        ASSERT_TRUE(sim::control::Plug(kBrisko, true, &error)) << error;
    }

    // The work is over: one more answer and the probe ends.
    static void ExpectAnswered(AnswerProbe& probe, const char* during) {
        int before = probe.answers();
        EXPECT_TRUE(WaitUntil(kWaitMs, [&] { return probe.answers() > before; })) << during;
        int answers = probe.answers();
        double longest = probe.Stop();
        std::printf("[answer] %s: longest answer %.0f ms over %d messages\n", during, longest,
                    answers);
        EXPECT_LE(longest, kLongestAnswerMs) << during;
    }

    std::string m_root;
    Process m_resident;
    Process m_helper;
    HANDLE m_ready = nullptr;
    HWND m_window = nullptr;
};

TEST_F(WindowAnswerTest, AnArrivalWhoseScannerNeverAnswers) {
    DebugOutput output;
    ASSERT_TRUE(output.ok());
    AnswerProbe probe(m_window, kWaitMs);
    Arrive("cdb=12 fail 0x80004005");
    // All thirty attempts, a tenth of a second apart.
    ASSERT_TRUE(WaitUntil(kWaitMs, [&] { return RetryLines(output) >= 30; })) << CaptureText();
    ExpectAnswered(probe, "an arrival whose scanner never answers");
    Sleep(1500);
    EXPECT_EQ(30u, RetryLines(output));
    EXPECT_EQ(0u, Pushes()) << CaptureText();
}

TEST_F(WindowAnswerTest, AnArrivalThatAnswersOnTheThirdAttempt) {
    DebugOutput output;
    ASSERT_TRUE(output.ok());
    AnswerProbe probe(m_window, kWaitMs);
    Arrive("cdb=12 fail 0x80004005 times=2");
    ASSERT_TRUE(WaitUntil(kWaitMs, [] { return Pushes() >= 1; })) << CaptureText();
    ExpectAnswered(probe, "an arrival that answers on the third attempt");
    EXPECT_EQ(2u, RetryLines(output));
}

TEST_F(WindowAnswerTest, APushToAScannerAnotherProgramHolds) {
    // A capture program holds the scanner for three seconds, from before
    // the mode command.
    ResetEvent(m_ready);
    ASSERT_TRUE(m_helper.Start(BinaryDir() + "\\sim_test_helper.exe",
                               std::string("lock-for 0000 3000 ") + kReadyEvent));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m_ready, kWaitMs));
    AnswerProbe probe(m_window, kWaitMs);
    PostMessageA(m_window, WM_COMMAND, kCmdModeTouchFree, 0);
    DWORD code = 99;
    ASSERT_TRUE(m_helper.WaitForExit(kWaitMs, &code));
    EXPECT_EQ(0u, code) << "the helper could not hold the scanner";
    EXPECT_EQ(0u, Pushes()) << "nothing reaches a held scanner" << CaptureText();
    // Pushed again once it is free.
    ASSERT_TRUE(WaitUntil(5000, [] { return Pushes() >= 1; })) << CaptureText();
    ExpectAnswered(probe, "a push to a held scanner");
    sim::control::PanelState panel;
    ASSERT_TRUE(sim::control::ReadPanel(kBrisko, &panel));
    EXPECT_TRUE(panel.buttonMode == (sim::Bytes{0, 0})) << "the mode chosen while it was held";
}

TEST_F(WindowAnswerTest, APushToAFreeScanner) {
    AnswerProbe probe(m_window, kWaitMs);
    PostMessageA(m_window, WM_COMMAND, kCmdModeTouchFree, 0);
    ASSERT_TRUE(WaitUntil(kWaitMs, [] { return Pushes() >= 1; })) << CaptureText();
    ExpectAnswered(probe, "a push to a free scanner");
}

}  // namespace
