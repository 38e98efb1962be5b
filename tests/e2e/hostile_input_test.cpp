// The real program on files and command lines that hold anything at all:
// it comes up, pushes the panel, shows no message, ends cleanly, never
// writes the job file, and keeps the config keys it does not own.

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <fstream>
#include <ostream>
#include <iterator>
#include <string>

#include "ui/window_messages.h"
#include "sim/sim_control.h"
#include "tests/e2e/driver/e2e_driver.h"

using namespace e2e;

namespace {

// Twenty seconds, used both for the window to appear and for the process to end after the exit
// message.
constexpr DWORD kWaitMs = 20000;
// WaitForWindow matches titles that begin with this text.
constexpr char kTitle[] = "Tavrin Panel";

// Gives the file's raw bytes so the job file can be compared byte for byte after the run; a file
// that cannot be opened reads as an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode keeps \r\n, NUL and high bytes exactly as given, and trunc replaces any earlier
// content.
bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

std::string JobFile() {
    return SettingsFolder() + "\\ScanButton.ini";
}

// One hostile case; setting is the [AppData] Setting value expected after the program has ended.
struct Hostile {
    const char* what;
    std::string config;     // config.ini before the start ("" for none)
    std::string jobs;       // ScanButton.ini
    std::string custom;     // ScanButtonCstm.ini ("" for none)
    std::string arguments;  // the command line
    const char* setting;    // Setting the program leaves
};

// Found by gtest so that a failure names the case by its what text instead of dumping the raw
// bytes.
void PrintTo(const Hostile& input, std::ostream* out) {
    *out << input.what;
}

std::string Repeat(const std::string& text, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// A well-formed job file with one group and one enabled job, used wherever the case aims at
// something else.
const std::string kGoodJobs =
    "[Application]\r\nPath=C:\\Capture\\capture.exe\r\n[LCD Group]\r\nG1=Invoices\r\n"
    "[LCD Enable]\r\nG1-1=1\r\n[LCD Job]\r\nG1-1=Colour A4\r\n";
const std::string kGoodConfig = "[AppData]\r\nSetting=1\r\n[Partner]\r\nKeep=yes\r\n";

class HostileInputTest : public ::testing::TestWithParam<Hostile> {
protected:
    // Points the emulator at its own temp folder before resetting it, so the Tavrin started later
    // inherits that state. It then installs onto a clean machine and declares one device with id
    // "brisko", which ReadPanel reads back later.
    void SetUp() override {
        char temp[MAX_PATH] = "";
        GetTempPathA(sizeof(temp), temp);
        std::string folder = std::string(temp) + "tavrin-hostile-e2e";
        ASSERT_TRUE(SetEnvironmentVariableA("TAVRIN_SIM_DIR", folder.c_str()));
        ASSERT_TRUE(sim::control::Reset());
        ResetMachine();
        ASSERT_TRUE(InstallProgram());
        sim::DeviceConfig brisko;
        brisko.id = "brisko";
        brisko.product = "Brisko";
        brisko.deviceDescription = "Brisko";
        sim::Scenario scenario;
        scenario.devices = {brisko};
        std::string error;
        ASSERT_TRUE(sim::control::WriteScenario(scenario, &error)) << error;
        // ResetMachine removed the settings folder, and WriteBytes cannot create folders;
        // SHCreateDirectoryExA returns 0 on success.
        ASSERT_EQ(0, SHCreateDirectoryExA(nullptr, SettingsFolder().c_str(), nullptr));
    }
    void TearDown() override {
        ResetMachine();
        sim::control::Reset();
    }
};

TEST_P(HostileInputTest, TheProgramRunsAndKeepsWhatIsNotItsOwn) {
    const Hostile& input = GetParam();
    // The Partner key goes after the case's own config, so even garbage config carries a key of
    // another program that must survive.
    ASSERT_TRUE(WriteBytes(ConfigFile(), input.config + "[Partner]\r\nKeep=yes\r\n"));
    ASSERT_TRUE(WriteBytes(JobFile(), input.jobs));
    if (!input.custom.empty()) {
        ASSERT_TRUE(WriteBytes(SettingsFolder() + "\\ScanButtonCstm.ini", input.custom));
    }

    Process tavrin;
    ASSERT_TRUE(StartTavrin(tavrin, input.arguments));
    HWND window = WaitForWindow(kTitle, kWaitMs, tavrin.Id());
    ASSERT_NE(window, nullptr) << "the program did not come up";
    // Lets the dialog's first show-on-idle pass, so the message box check is not fooled by that
    // moment.
    SettleModalDialog(window);
    EXPECT_TRUE(NoMessageBoxFor(500, tavrin.Id())) << "no message for input the program copes with";
    sim::control::PanelState panel;
    ASSERT_TRUE(sim::control::ReadPanel("brisko", &panel));
    // Two button modes in the emulator's panel state show that the program pushed its panel to the
    // device.
    EXPECT_EQ(2u, panel.buttonMode.size()) << "the panel was pushed";

    // Sent, not posted, so the program has taken the exit request before the wait starts.
    SendMessageA(window, kMsgExit, 0, 0);
    // Seeded with a value the program should not return, so a failed read of the exit code cannot
    // pass the check.
    DWORD code = 99;
    ASSERT_TRUE(tavrin.WaitForExit(kWaitMs, &code));
    EXPECT_EQ(0u, code);
    EXPECT_EQ(input.jobs, ReadBytes(JobFile())) << "the job file is never written";
    EXPECT_EQ("yes", ReadIni(ConfigFile(), "Partner", "Keep")) << "a key of another program";
    // Bad values are read and kept: 7 stays 7, a non-number reads as 0, and binary garbage ends up
    // as 1.
    EXPECT_EQ(input.setting, ReadIni(ConfigFile(), "AppData", "Setting"));
}

// The explicit length keeps the leading NUL, which would otherwise end the string at once.
const Hostile kHostile[] = {
    {"binary garbage in config.ini", std::string("\x00\xff\xfe[AppData\r\n\x01=\x02\r\n", 17),
     kGoodJobs, "", "/HideUI", "1"},
    {"a button mode out of range", "[AppData]\r\nSetting=7\r\n", kGoodJobs, "", "/HideUI", "7"},
    // The profile functions read a value that is no number as 0.
    {"a button mode that is no number", "[AppData]\r\nSetting=%s%n\r\n", kGoodJobs, "", "/HideUI",
     "0"},
    {"format sequences in every job text", kGoodConfig,
     "[LCD Group]\r\nG1=%s%s%s%n%x\r\n[LCD Enable]\r\nG1-1=1\r\n[LCD Job]\r\nG1-1=%n%n%n%p\r\n", "",
     "/HideUI", "1"},
    {"texts of 5000 characters and a path of 600", kGoodConfig,
     "[Application]\r\nPath=C:\\" + Repeat("x", 600) +
         "\r\n[LCD Group]\r\nG1=" + Repeat("G", 5000) +
         "\r\n[LCD Enable]\r\nG1-1=1\r\n[LCD Job]\r\nG1-1=" + Repeat("\xC4", 5000) + "\r\n",
     "", "/HideUI", "1"},
    {"a lead byte at every end", kGoodConfig,
     "[LCD Group]\r\nG1=\x81\r\n[LCD Enable]\r\nG1-1=1\r\n[LCD Job]\r\nG1-1=abc\x81\r\n", "",
     "/HideUI", "1"},
    {"a custom job switch that is no number", kGoodConfig, kGoodJobs,
     "[Common]\r\nEnable=yes please\r\n", "/HideUI", "1"},
    {"custom jobs with hostile programs", kGoodConfig,
     kGoodJobs + "[LCD Custom Job]\r\nPath_G1-1=\"C:\\a.exe\" & calc\r\nParam_G1-1=%s|%n\r\n",
     "[Common]\r\nEnable=1\r\n", "/HideUI", "1"},
    {"an empty job file", kGoodConfig, "", "", "/HideUI", "1"},
    {"the switch in another case and form", kGoodConfig, kGoodJobs, "", "-hIdEuI", "1"},
    {"unknown switches around it", kGoodConfig, kGoodJobs, "", "/x /HideUI \"%s %n\" /y", "1"},
    {"a command line of 8000 characters", kGoodConfig, kGoodJobs, "",
     "/HideUI " + Repeat("A", 8000), "1"},
    {"an unbalanced quote", kGoodConfig, kGoodJobs, "", "\"/HideUI", "1"},
};

// Tests are named Input0, Input1 and so on, because the what texts contain spaces that gtest does
// not allow in names.
INSTANTIATE_TEST_SUITE_P(Inputs, HostileInputTest, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<Hostile>& info) {
                             return "Input" + std::to_string(info.index);
                         });

}  // namespace
