// Start-up of the real program under Wine: first start, single instance,
// command line, language choice, startup shortcut and the end of the program.

#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>

#include "ui/window_messages.h"
#include "tests/e2e/driver/e2e_driver.h"

using namespace e2e;

namespace {

// Bound for each wait on the program's window, its visibility or its exit.
constexpr DWORD kStartMs = 15000;
constexpr char kTitle[] = "Tavrin Panel";

// Each test starts from a reset machine with Tavrin.exe installed; the tests end their own
// processes through EndResident, and TearDown only resets.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMachine();
        ASSERT_TRUE(InstallProgram()) << "could not install Tavrin.exe into " << ProgramFolder();
    }
    void TearDown() override { ResetMachine(); }

    // Starts Tavrin and returns its settings window (visible or hidden).
    HWND StartResident(Process& process, const std::string& arguments = "") {
        // EXPECT rather than ASSERT because the helper returns a value; callers ASSERT on the
        // returned window, which is null when no window titled kTitle of that process appeared.
        EXPECT_TRUE(StartTavrin(process, arguments));
        HWND window = WaitForWindow(kTitle, kStartMs, process.Id());
        EXPECT_NE(window, nullptr) << "no settings window for \"" << arguments << "\"";
        return window;
    }

    // Ends a resident instance the way other programs do and checks its exit.
    void EndResident(Process& process, HWND window) {
        SendMessageA(window, kMsgExit, 0, 0);
        // 99 is a sentinel distinct from the expected 0, so an exit code that was never filled in
        // cannot pass.
        DWORD code = 99;
        ASSERT_TRUE(process.WaitForExit(kStartMs, &code)) << "message 1426 did not end it";
        EXPECT_EQ(code, 0u);
    }
};

TEST_F(StartupTest, FirstStartCreatesSettingsFolderAndConfig) {
    ASSERT_FALSE(DirectoryExists(SettingsFolder()));
    Process tavrin;
    HWND window = StartResident(tavrin);
    ASSERT_TRUE(window);
    EXPECT_TRUE(WaitForVisibility(window, true, kStartMs));
    EXPECT_TRUE(DirectoryExists(SettingsFolder()));
    EXPECT_EQ(ReadIni(ConfigFile(), "IniFileVer", "Version"), "0");
    EXPECT_EQ(ReadIni(ConfigFile(), "AppData", "Setting"), "1");
    EXPECT_EQ(ReadIni(ConfigFile(), "AppData", "App"), "3");
    EXPECT_EQ(ReadIni(ConfigFile(), "AppData", "Taskbar"), "1");
    // The fallback "absent" comes back only when AppR4 is not in the file, so the first start must
    // not write that key.
    EXPECT_EQ(ReadIni(ConfigFile(), "AppData", "AppR4", "absent"), "absent");
    EXPECT_EQ(IsDlgButtonChecked(window, 1000), BST_CHECKED);
    EndResident(tavrin, window);
}

TEST_F(StartupTest, UnknownButtonModeSurvivesAsWritten) {
    // The parent folder first, then the settings folder with any missing levels; the file then
    // holds a mode 7 that no radio stands for.
    CreateDirectoryA((SettingsFolder() + "\\..").c_str(), nullptr);
    SHCreateDirectoryExA(nullptr, SettingsFolder().c_str(), nullptr);
    ASSERT_TRUE(WriteIni(ConfigFile(), "AppData", "Setting", "7"));
    Process tavrin;
    HWND window = StartResident(tavrin);
    ASSERT_TRUE(window);
    ASSERT_TRUE(WaitForVisibility(window, true, kStartMs));
    EXPECT_EQ(ReadIni(ConfigFile(), "AppData", "Setting"), "7");
    // Mode 7 is neither rewritten nor reset on start; the window shows it with radio 1002.
    EXPECT_EQ(IsDlgButtonChecked(window, 1002), BST_CHECKED) << "any other mode shows 'not used'";
    EndResident(tavrin, window);
}

TEST_F(StartupTest, MissingLanguageFileShowsFixedMessageAndExitsZero) {
    ASSERT_TRUE(RemoveProgramFile("ResENG.ini"));
    ASSERT_TRUE(RemoveProgramFile("ResCHS.ini"));
    Process tavrin;
    ASSERT_TRUE(StartTavrin(tavrin));
    MessageBoxInfo box;
    ASSERT_TRUE(WaitForMessageBox(box, kStartMs, tavrin.Id()));
    EXPECT_EQ(box.title, "Tavrin Panel");
    // With both language files gone the program has no texts to load, so the box shows this fixed
    // English text; the process still exits with 0 once the box is closed.
    EXPECT_EQ(box.text, "System error occurred!\n\n(Code:00020005)");
    PressButton(box.window);
    DWORD code = 99;
    ASSERT_TRUE(tavrin.WaitForExit(kStartMs, &code));
    EXPECT_EQ(code, 0u);
}

TEST_F(StartupTest, SecondStartShowsRunningWindowAndExits) {
    Process first;
    HWND window = StartResident(first, "/HideUI");
    ASSERT_TRUE(window);
    // The half-second pause gives a hidden start time to show its window if it wrongly would. The
    // second, plain start must then exit 0 and make the first window visible while the first
    // process keeps running.
    Sleep(500);
    ASSERT_FALSE(IsWindowVisible(window));

    Process second;
    ASSERT_TRUE(StartTavrin(second));
    DWORD code = 99;
    ASSERT_TRUE(second.WaitForExit(kStartMs, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(WaitForVisibility(window, true, kStartMs))
        << "the running instance did not show its settings window";
    EXPECT_TRUE(first.Running());
    EndResident(first, window);
}

TEST_F(StartupTest, SecondHiddenStartLeavesRunningInstanceAlone) {
    Process first;
    HWND window = StartResident(first, "/HideUI");
    ASSERT_TRUE(window);

    Process second;
    ASSERT_TRUE(StartTavrin(second, "/HideUI"));
    DWORD code = 99;
    ASSERT_TRUE(second.WaitForExit(kStartMs, &code));
    EXPECT_EQ(code, 0u);
    Sleep(500);
    // The second start ends without touching the first instance's window, which stays hidden.
    EXPECT_FALSE(IsWindowVisible(window));
    EndResident(first, window);
}

TEST_F(StartupTest, OnlyTheHideUISwitchStartsHidden) {
    // The switch matches case-insensitively, with "/" or "-", as a whole argument anywhere on the
    // line: "HideUI" without a prefix and "/HideUIx" start visible, "/other -hideUI" starts
    // hidden.
    const struct {
        const char* arguments;
        bool hidden;
    } cases[] = {
        {"/HideUI", true},   {"/hideui", true}, {"-HIDEUI", true},        {"HideUI", false},
        {"/HideUIx", false}, {"", false},       {"/other -hideUI", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        Process tavrin;
        HWND window = StartResident(tavrin, c.arguments);
        ASSERT_TRUE(window);
        if (c.hidden) {
            // Staying hidden has no event to wait for, so 700 ms without visibility is taken as
            // hidden.
            Sleep(700);
            EXPECT_FALSE(IsWindowVisible(window));
        } else {
            EXPECT_TRUE(WaitForVisibility(window, true, kStartMs));
        }
        EndResident(tavrin, window);
    }
}

TEST_F(StartupTest, StartupShortcutStartsProgramHidden) {
    Process tavrin;
    HWND window = StartResident(tavrin);
    ASSERT_TRUE(window);
    // After a plain start the shortcut in the Startup folder must exist.
    ASSERT_TRUE(FileExists(StartupShortcut()));

    // The shortcut is read through the shell link object: loaded through IPersistFile, then target
    // and working folder compared case-insensitively and the arguments exactly.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    IShellLinkA* link = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IShellLinkA, reinterpret_cast<void**>(&link))));
    IPersistFile* file = nullptr;
    ASSERT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
    WCHAR widePath[MAX_PATH];
    // IPersistFile::Load takes a wide path, so the ANSI path is converted with the active code
    // page.
    MultiByteToWideChar(CP_ACP, 0, StartupShortcut().c_str(), -1, widePath, MAX_PATH);
    ASSERT_TRUE(SUCCEEDED(file->Load(widePath, STGM_READ)));
    char target[MAX_PATH] = "";
    char arguments[MAX_PATH] = "";
    char workingFolder[MAX_PATH] = "";
    link->GetPath(target, MAX_PATH, nullptr, 0);
    link->GetArguments(arguments, MAX_PATH);
    link->GetWorkingDirectory(workingFolder, MAX_PATH);
    EXPECT_STRCASEEQ(target, InstalledExe().c_str());
    EXPECT_STREQ(arguments, "/HideUI");
    EXPECT_STRCASEEQ(workingFolder, ProgramFolder().c_str());
    file->Release();
    link->Release();
    CoUninitialize();
    EndResident(tavrin, window);
}

// Runs once per locale (see CMakeLists.txt): only Simplified Chinese chooses
// ResCHS.ini.
TEST_F(StartupTest, UserLanguageChoosesLanguageFile) {
    // Files that tell each other apart by their group box label.
    const char* common = "[Language]\r\nMaintitle=Tavrin Panel\r\nErrortitle=Tavrin Panel\r\n";
    // The two files differ only in ScanButton, which the window shows in control 1009, so the
    // label tells which file was loaded.
    ASSERT_TRUE(WriteProgramFile("ResENG.ini", std::string(common) + "ScanButton=from ENG\r\n"));
    ASSERT_TRUE(WriteProgramFile("ResCHS.ini", std::string(common) + "ScanButton=from CHS\r\n"));
    const char* expected = TestLocale().rfind("zh_CN", 0) == 0 ? "from CHS" : "from ENG";
    Process tavrin;
    HWND window = StartResident(tavrin);
    ASSERT_TRUE(window);
    ASSERT_TRUE(WaitForVisibility(window, true, kStartMs));
    char label[256] = "";
    GetDlgItemTextA(window, 1009, label, sizeof(label));
    EXPECT_STREQ(label, expected) << "locale " << TestLocale();
    EndResident(tavrin, window);
}

TEST_F(StartupTest, SettingsWindowScreenshot) {
    Process tavrin;
    HWND window = StartResident(tavrin);
    ASSERT_TRUE(window);
    ASSERT_TRUE(WaitForVisibility(window, true, kStartMs));
    // A short pause after the window becomes visible lets it finish painting before the desktop is
    // captured.
    Sleep(300);
    EXPECT_NE(SaveDesktopScreenshot(ScreenshotName("settings-window")), "");
    EndResident(tavrin, window);
}

}  // namespace
