// The real program identifies the connected scanner when it starts: with an
// emulated Brisko it knows model type 11 (which passes the panel model test,
// so the config file gets AppR4 = 2); without a scanner it starts and runs all
// the same.

#include <gtest/gtest.h>

#include <string>

#include "ui/window_messages.h"
#include "sim/sim_control.h"
#include "tests/e2e/driver/e2e_driver.h"

using namespace e2e;

namespace {

// Each wait below, for the window, its visibility and the exit, may take up to 15 seconds.
constexpr DWORD kStartMs = 15000;
// The settings window is looked up by this title inside the started process.
constexpr char kTitle[] = "Tavrin Panel";

class IdentifyAtStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH] = {};
        GetTempPathA(sizeof(temp), temp);
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // One folder per test name keeps each test's emulator files apart.
        std::string folder = std::string(temp) + "tavrin-scanner-e2e\\" + test->name();
        // The program started below inherits the emulator folder.
        ASSERT_TRUE(SetEnvironmentVariableA("TAVRIN_SIM_DIR", folder.c_str()));
        ASSERT_TRUE(sim::control::Reset());
        ResetMachine();
        ASSERT_TRUE(InstallProgram()) << "could not install Tavrin.exe into " << ProgramFolder();
        // Checked in SetUp so a missing emulator fails here and not later as a wrong model or a
        // missing command.
        ASSERT_TRUE(FileExists(ProgramFolder() + "\\sti.dll")) << "the emulator is not installed";
    }
    void TearDown() override {
        ResetMachine();
        sim::control::Reset();
    }

    // Writes the device list as the emulator's scenario and clears the capture, so later checks
    // see only what the program sends.
    void Install(const std::vector<sim::DeviceConfig>& devices) {
        sim::Scenario scenario;
        scenario.devices = devices;
        std::string error;
        ASSERT_TRUE(sim::control::WriteScenario(scenario, &error)) << error;
        ASSERT_TRUE(sim::control::ClearCapture());
    }

    static std::string CaptureText() {
        std::string text;
        sim::control::ReadCaptureText(&text);
        return "\ncapture:\n" + text;
    }

    // Starts Tavrin, waits for its settings window and ends it again.
    void RunOnce() {
        Process tavrin;
        ASSERT_TRUE(StartTavrin(tavrin));
        HWND window = WaitForWindow(kTitle, kStartMs, tavrin.Id());
        ASSERT_NE(window, nullptr) << "the program did not come up" << CaptureText();
        EXPECT_TRUE(WaitForVisibility(window, true, kStartMs));
        // Half a second with no message box from the process counts as a quiet start.
        EXPECT_TRUE(NoMessageBoxFor(500, tavrin.Id())) << "start-up should show no message";
        // kMsgExit ends the program, which must then exit with code 0 within the start timeout.
        SendMessageA(window, kMsgExit, 0, 0);
        DWORD code = 99;
        ASSERT_TRUE(tavrin.WaitForExit(kStartMs, &code));
        EXPECT_EQ(code, 0u);
    }
};

TEST_F(IdentifyAtStartTest, ABriskoScannerIsIdentifiedAsModel11) {
    sim::DeviceConfig brisko;
    brisko.id = "brisko";
    brisko.product = "Brisko";
    brisko.deviceDescription = "Brisko";
    Install({brisko});
    RunOnce();
    EXPECT_EQ(ReadIni(ConfigFile(), "AppData", "AppR4", "absent"), "2")
        << "model 11 passes the panel model test" << CaptureText();
    std::vector<sim::CaptureEntry> entries;
    ASSERT_TRUE(sim::control::ReadCapture(&entries, false));
    bool vendorPageRead = false;
    // A 28-byte vendor page read to the brisko device shows that the program asked the scanner at
    // start.
    for (const sim::CaptureEntry& entry : sim::control::EntriesOf(entries, "scsi", "brisko")) {
        vendorPageRead |= entry.Field("cdb") == "e0008300000000001c00";
    }
    EXPECT_TRUE(vendorPageRead) << "the scanner should have been asked at start" << CaptureText();
}

TEST_F(IdentifyAtStartTest, WithoutAScannerTheProgramStartsAndRuns) {
    Install({});
    RunOnce();
    // Without a scanner AppR4 is never written, while App still reads 3.
    EXPECT_EQ(ReadIni(ConfigFile(), "AppData", "AppR4", "absent"), "absent");
    EXPECT_EQ(ReadIni(ConfigFile(), "AppData", "App"), "3");
}

}  // namespace
