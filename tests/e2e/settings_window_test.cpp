// The settings window and its tray icon, driven like the user, the shell and
// other programs do.

#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include "ui/window_messages.h"
#include "tavrin_version.h"
#include "tests/e2e/driver/e2e_driver.h"

using namespace e2e;

namespace {

constexpr DWORD kWaitMs = 15000;
constexpr char kTitle[] = "Tavrin Panel";

// Each test gets a freshly reset machine with the program installed. The fixture tracks one
// started process and its settings window, so TearDown can end it with kMsgExit before the next
// reset.
class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMachine();
        ASSERT_TRUE(InstallProgram());
    }
    void TearDown() override {
        // The exit message is sent only when a window was found and the process still runs; a test
        // whose start failed leaves window_ null and goes straight to the reset.
        if (window_ && tavrin_.Running()) {
            SendMessageA(window_, kMsgExit, 0, 0);
            tavrin_.WaitForExit(kWaitMs);
        }
        ResetMachine();
    }

    // Without arguments the window must also become visible before the test goes on; with
    // arguments such as "/HideUI" the window exists but stays hidden, so only its creation is
    // awaited. SettleModalDialog runs in both cases before the test drives the window.
    void Start(const std::string& arguments = "") {
        ASSERT_TRUE(StartTavrin(tavrin_, arguments));
        window_ = WaitForWindow(kTitle, kWaitMs, tavrin_.Id());
        ASSERT_TRUE(window_) << "no settings window";
        if (arguments.empty()) {
            ASSERT_TRUE(WaitForVisibility(window_, true, kWaitMs));
        }
        SettleModalDialog(window_);
    }

    // The button mode as stored under AppData/Setting, compared as text: a first start writes "1"
    // with radio 1000 checked, and choosing radio 1001 and OK saves "2".
    std::string Setting() { return ReadIni(ConfigFile(), "AppData", "Setting"); }

    void ClickRadio(int id) {
        // BM_CLICK goes through the button's own click handling, so the dialog gets the same
        // notification as from a mouse click; the assert stops the test if the radio did not
        // become checked.
        SendMessageA(GetDlgItem(window_, id), BM_CLICK, 0, 0);
        ASSERT_EQ(IsDlgButtonChecked(window_, id), BST_CHECKED);
    }

    // Right-clicks the tray icon (the shell then sends the icon's context
    // menu event) and returns the popup menu window.
    HWND OpenTrayMenu() {
        // Posted, not sent, because the handler runs the popup menu's modal loop and would not
        // return until the menu closes. The lParam carries WM_CONTEXTMENU in its low word, the
        // form the shell uses for newer icon versions. The wait for any window of the process only
        // gates the search; the menu itself is then found by its class.
        PostMessageA(window_, kMsgTrayIcon, 0, MAKELPARAM(WM_CONTEXTMENU, 0));
        return WaitForWindow("", kWaitMs, tavrin_.Id(), true) ? FindMenuWindow() : nullptr;
    }

    HWND FindMenuWindow() {
        HWND menu = nullptr;
        // Polls up to 500 times at 20 ms, about ten seconds, for the system popup menu class
        // "#32768"; a menu window that exists but is hidden counts as not found.
        for (int i = 0; i < 500 && !menu; ++i) {
            menu = FindWindowA("#32768", nullptr);
            if (!menu || !IsWindowVisible(menu)) {
                menu = nullptr;
                Sleep(20);
            }
        }
        return menu;
    }

    void Key(HWND target, UINT key) {
        PostMessageA(target, WM_KEYDOWN, key, 0);
        // The release lParam sets bits 30 and 31 (key was down, is being released). The 100 ms
        // pause lets the menu loop handle each key before the next arrives.
        PostMessageA(target, WM_KEYUP, key, 0xC0000000);
        Sleep(100);
    }

    Process tavrin_;
    HWND window_ = nullptr;
};

TEST_F(SettingsWindowTest, OkWithSecondModeSavesAndHidesWhileProgramRuns) {
    Start();
    // After the second radio and OK, Setting must read "2" while App keeps its first-start value
    // "3", and the window hides but the process keeps running.
    ClickRadio(1001);
    PressButton(window_, IDOK);
    ASSERT_TRUE(WaitForVisibility(window_, false, kWaitMs));
    EXPECT_EQ(Setting(), "2");
    EXPECT_EQ(ReadIni(ConfigFile(), "AppData", "App"), "3");
    EXPECT_TRUE(tavrin_.Running());
    char label[64] = "";
    GetDlgItemTextA(window_, 1001, label, sizeof(label));
    EXPECT_STRNE(label, "") << "OK keeps the window's texts";
}

TEST_F(SettingsWindowTest, CancelEscAndCloseBoxHideWithoutSaving) {
    Start();
    const struct {
        const char* way;
        UINT message;
        WPARAM wParam;
    } ways[] = {
        {"Cancel", WM_COMMAND, IDCANCEL},
        {"Esc", WM_KEYDOWN, VK_ESCAPE},
        {"close box", WM_SYSCOMMAND, SC_CLOSE},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        ClickRadio(1001);
        // Esc goes as a keystroke to the OK button, the way a key reaches a child control; the
        // other two ways are messages to the window itself.
        HWND target = way.message == WM_KEYDOWN ? GetDlgItem(window_, IDOK) : window_;
        PostMessageA(target, way.message, way.wParam, 0);
        ASSERT_TRUE(WaitForVisibility(window_, false, kWaitMs));
        // Each way starts from the second radio clicked, so a save would show as "2" here.
        EXPECT_EQ(Setting(), "1") << "hiding must not save the button mode";
        // The window is shown again so the next way starts from a visible window.
        SendMessageA(window_, kMsgShowSettings, 0, 0);
        ASSERT_TRUE(WaitForVisibility(window_, true, kWaitMs));
    }
}

TEST_F(SettingsWindowTest, ReloadMessageSelectsTheModeInMemory) {
    Start();
    // The tray menu's mode command changes the mode without touching the radios.
    SendMessageA(window_, WM_COMMAND, kCmdModeTouchFree, 0);
    EXPECT_EQ(Setting(), "2");
    EXPECT_EQ(IsDlgButtonChecked(window_, 1000), BST_CHECKED);
    EXPECT_EQ(SendMessageA(window_, kMsgReloadTexts, 0, 0), 1);
    EXPECT_EQ(IsDlgButtonChecked(window_, 1001), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(window_, 1000), BST_UNCHECKED);
}

// A push notices a switched custom job mode, rereads the settings and has
// the window show them; without a switch the window is left as it is.
TEST_F(SettingsWindowTest, ACustomJobSwitchSeenByAPushReloadsTheWindow) {
    Start();
    ASSERT_EQ(IsDlgButtonChecked(window_, 1000), BST_CHECKED);
    // The file now says mode 2 while the window shows 1000; this push sees no custom job switch,
    // so the window must stay as it is.
    ASSERT_TRUE(WriteIni(ConfigFile(), "AppData", "Setting", "2"));
    SendMessageA(window_, kMsgPushJobs, 0, 0);
    SettleModalDialog(window_);
    EXPECT_EQ(IsDlgButtonChecked(window_, 1000), BST_CHECKED) << "the switch did not change";

    // Enabling the custom button file is the switch: on this push the window rereads the settings,
    // including the "2" written above, and checks radio 1001.
    ASSERT_TRUE(WriteIni(SettingsFolder() + "\\ScanButtonCstm.ini", "Common", "Enable", "1"));
    SendMessageA(window_, kMsgPushJobs, 0, 0);
    SettleModalDialog(window_);
    EXPECT_EQ(IsDlgButtonChecked(window_, 1001), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(window_, 1000), BST_UNCHECKED);
}

TEST_F(SettingsWindowTest, RightClickWhileVisibleBringsWindowForwardWithMenu) {
    Start();
    HWND menu = OpenTrayMenu();
    ASSERT_TRUE(menu) << "no tray menu";
    // The right-click must leave the settings window in the foreground and, after Esc closes the
    // menu, still visible; for the screenshot only a non-empty returned name is checked.
    EXPECT_EQ(GetForegroundWindow(), window_);
    EXPECT_NE(SaveDesktopScreenshot(ScreenshotName("tray-menu-visible")), "");
    Key(menu, VK_ESCAPE);
    EXPECT_TRUE(IsWindowVisible(window_));
}

TEST_F(SettingsWindowTest, RightClickWhileHiddenRereadsModeAndChoosingSecondItemSavesIt) {
    Start("/HideUI");
    // A mode "5" written behind the program's back; the right-click re-reads it and writes it back
    // unchanged, so Setting still reads "5" once the menu is up.
    ASSERT_TRUE(WriteIni(ConfigFile(), "AppData", "Setting", "5"));
    HWND menu = OpenTrayMenu();
    ASSERT_TRUE(menu) << "no tray menu";
    EXPECT_EQ(Setting(), "5") << "the click re-reads and rewrites the mode";
    EXPECT_NE(SaveDesktopScreenshot(ScreenshotName("tray-menu")), "");
    // Title, first mode, second mode, Enter.
    Key(menu, VK_DOWN);
    Key(menu, VK_DOWN);
    Key(menu, VK_DOWN);
    Key(menu, VK_RETURN);
    // The chosen command is handled after the menu loop ends, so Setting is polled up to 100 times
    // at 50 ms for "2".
    for (int i = 0; i < 100 && Setting() != "2"; ++i) {
        Sleep(50);
    }
    EXPECT_EQ(Setting(), "2");
}

TEST_F(SettingsWindowTest, SingleLeftClickOnTrayIconDoesNothing) {
    Start("/HideUI");
    // Here the lParam carries the mouse message itself; a single button-down must leave the hidden
    // window hidden for at least 300 ms, while a double-click shows it.
    SendMessageA(window_, kMsgTrayIcon, 0, WM_LBUTTONDOWN);
    Sleep(300);
    EXPECT_FALSE(IsWindowVisible(window_));
    SendMessageA(window_, kMsgTrayIcon, 0, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(WaitForVisibility(window_, true, kWaitMs)) << "a double-click shows the window";
}

// The icon selected from the keyboard and opened with Enter or space.
TEST_F(SettingsWindowTest, KeyboardSelectionOfTheTrayIconOpensTheWindow) {
    Start("/HideUI");
    ASSERT_FALSE(IsWindowVisible(window_));
    SendMessageA(window_, kMsgTrayIcon, 0, MAKELPARAM(NIN_SELECT, 0));
    EXPECT_FALSE(IsWindowVisible(window_)) << "a single selection does nothing";
    SendMessageA(window_, kMsgTrayIcon, 0, MAKELPARAM(NIN_KEYSELECT, 0));
    EXPECT_TRUE(WaitForVisibility(window_, true, kWaitMs));
}

TEST_F(SettingsWindowTest, PushRequestAnswersWhetherJobFileExists) {
    Start();
    // kMsgRequestPush answers -1 while ScanButton.ini is missing and 0 once the file has a Group01
    // name; kMsgNothing1392 and kMsgNothing1395 both answer 0.
    EXPECT_EQ(SendMessageA(window_, kMsgRequestPush, 0, 0), -1);
    ASSERT_TRUE(WriteIni(SettingsFolder() + "\\ScanButton.ini", "Group01", "Name", "Office"));
    EXPECT_EQ(SendMessageA(window_, kMsgRequestPush, 0, 0), 0);
    EXPECT_EQ(SendMessageA(window_, kMsgNothing1392, 0, 0), 0);
    EXPECT_EQ(SendMessageA(window_, kMsgNothing1395, 0, 0), 0);
}

TEST_F(SettingsWindowTest, ApplicationCommandsWriteTheirChoice) {
    Start();
    // Each application command writes its own choice to AppData/App at once: kCmdAppChoice1 gives
    // "1", kCmdAppChoice2 gives "2".
    SendMessageA(window_, WM_COMMAND, kCmdAppChoice1, 0);
    EXPECT_EQ(ReadIni(ConfigFile(), "AppData", "App"), "1");
    SendMessageA(window_, WM_COMMAND, kCmdAppChoice2, 0);
    EXPECT_EQ(ReadIni(ConfigFile(), "AppData", "App"), "2");
}

TEST_F(SettingsWindowTest, AboutBoxShowsNameAndFileVersion) {
    Start();
    // The texts of the language file this locale chooses.
    std::string languageFile =
        ProgramFolder() + (TestLocale().rfind("zh_CN", 0) == 0 ? "\\ResCHS.ini" : "\\ResENG.ini");
    std::string title = ReadIni(languageFile, "Language", "Versiontitle");
    // The version control shows the language file's Version label, one space, then
    // TAVRIN_VERSION_STRING.
    std::string version =
        ReadIni(languageFile, "Language", "Version") + " " + TAVRIN_VERSION_STRING;
    // Posted, because the About box is modal and a sent message would not return until it closed;
    // the box is then found by its title among the process's windows.
    PostMessageA(window_, WM_SYSCOMMAND, kSysCmdAbout, 0);
    HWND about = WaitForWindow(title, kWaitMs, tavrin_.Id(), true);
    ASSERT_TRUE(about) << "no About box titled " << title;
    char text[256] = "";
    GetDlgItemTextA(about, 1007, text, sizeof(text));
    EXPECT_STREQ(text, "Tavrin Panel");
    GetDlgItemTextA(about, 1009, text, sizeof(text));
    EXPECT_EQ(text, version);
    EXPECT_NE(SaveDesktopScreenshot(ScreenshotName("about-box")), "");
    PressButton(about);
    EXPECT_TRUE(WaitForVisibility(about, false, kWaitMs));
}

// Whether the shell still has our icon: modifying nothing succeeds only for an
// icon that exists.
bool TrayIconExists(HWND owner) {
    NOTIFYICONDATAA probe = {};
    probe.cbSize = NOTIFYICONDATAA_V3_SIZE;
    probe.hWnd = owner;
    // The shell finds an icon by window and id, so uID 0 must be the id the program adds its icon
    // with; no flags are set, so a successful modify changes nothing.
    probe.uID = 0;
    return Shell_NotifyIconA(NIM_MODIFY, &probe) == TRUE;
}

TEST_F(SettingsWindowTest, TrayIconLivesAsLongAsTheProgram) {
    Start();
    EXPECT_TRUE(TrayIconExists(window_));
    SendMessageA(window_, kMsgExit, 0, 0);
    DWORD code = 99;
    ASSERT_TRUE(tavrin_.WaitForExit(kWaitMs, &code)) << "the program did not end";
    EXPECT_EQ(code, 0u);
    // The icon must be gone once the process ended with code 0, although window_ no longer exists
    // then.
    EXPECT_FALSE(TrayIconExists(window_));
}

// What a restarted Explorer does: its new taskbar knows no icons and tells
// every window so.
TEST_F(SettingsWindowTest, TheTrayIconComesBackWithANewTaskbar) {
    Start("/HideUI");
    NOTIFYICONDATAA icon = {};
    icon.cbSize = NOTIFYICONDATAA_V3_SIZE;
    icon.hWnd = window_;
    icon.uID = 0;
    // The probe sets only the tip, to the program's own title, so a successful modify leaves the
    // icon as it looks; it fails once the icon is gone.
    auto present = [&icon] {
        icon.uFlags = NIF_TIP;
        lstrcpynA(icon.szTip, kTitle, sizeof(icon.szTip));
        return Shell_NotifyIconA(NIM_MODIFY, &icon) != FALSE;
    };
    ASSERT_TRUE(present()) << "the program adds its icon at start";
    // Deleting the icon stands for a new taskbar that has never heard of it.
    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &icon));
    ASSERT_FALSE(present());

    // "TaskbarCreated" is the registered message the shell broadcasts when its taskbar starts; the
    // program must answer it by adding its icon again.
    SendMessageA(window_, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    EXPECT_TRUE(present()) << "the icon should be added to the new taskbar";
}

// Wine draws the caption buttons (the close box) with its Marlett font.
TEST(WineDisplay, TheCaptionButtonFontIsInstalled) {
    HDC screen = GetDC(nullptr);
    LOGFONTA wanted = {};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(wanted.lfFaceName, "Marlett", LF_FACESIZE);
    bool found = false;
    // The callback sets found and returns 0, which stops the enumeration at the first match.
    EnumFontFamiliesExA(
        screen, &wanted,
        [](const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) -> int {
            *reinterpret_cast<bool*>(found) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    EXPECT_TRUE(found) << "the close box would read \"r\"";
}

}  // namespace
