// The tray icon's popup menu: which items are grayed and which mode is checked.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ui/window_messages.h"
#include "texts/coded_message.h"
#include "texts/language.h"
#include "ui/tray_menu.h"

namespace {

class TrayMenuTest : public ::testing::Test {
protected:
    // Each test gets a complete language file of its own, so the menu texts are known.
    void SetUp() override {
        char folder[MAX_PATH];
        // GetTempPathA's result ends with a backslash, so the file name is appended directly.
        GetTempPathA(MAX_PATH, folder);
        // One file per process: CTest runs these tests side by side.
        file_ = std::string(folder) + "tray_menu_test." + std::to_string(GetCurrentProcessId()) +
                ".ini";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // any lookup; binary keeps the \r\n as written.
        std::ofstream(file_, std::ios::binary | std::ios::trunc)
            << "[Language]\r\nScanButton=Scan button\r\nMenuScan1=One-push\r\n"
               "MenuScan2=Touch-free\r\nMenuScan3=Not used\r\nMenuHelp=Help\r\n";
        // Language() is process-wide, so every lookup made by BuildTrayMenu goes to this file.
        strcpy(Language().languageFile, file_.c_str());
    }
    void TearDown() override { DeleteFileA(file_.c_str()); }

    static UINT State(HMENU menu, int position) {
        // Keeps only the grayed and checked bits, so the other flags of an item do not affect the
        // comparison.
        return GetMenuState(menu, position, MF_BYPOSITION) & (MF_GRAYED | MF_CHECKED);
    }
    static std::string Text(HMENU menu, int position) {
        // Stays empty when the position has no text, so a missing item compares as "".
        char text[256] = "";
        GetMenuStringA(menu, position, text, sizeof(text), MF_BYPOSITION);
        return text;
    }
    std::string file_;
};

TEST_F(TrayMenuTest, ItemsInOrderWithTitleAndIndentedModes) {
    HMENU menu = BuildTrayMenu(false, 1);
    ASSERT_TRUE(menu);
    // Title, three modes, separator, Help, separator.
    ASSERT_EQ(GetMenuItemCount(menu), 7);
    EXPECT_EQ(Text(menu, 0), "[Scan button]");
    EXPECT_EQ(Text(menu, 1), "  One-push");
    EXPECT_EQ(Text(menu, 2), "  Touch-free");
    EXPECT_EQ(Text(menu, 3), "  Not used");
    EXPECT_EQ(Text(menu, 5), "Help");
    // The title has id 0, so choosing it sends no command.
    EXPECT_EQ(GetMenuItemID(menu, 0), 0u);
    EXPECT_EQ(GetMenuItemID(menu, 1), kCmdModeOnePush);
    EXPECT_EQ(GetMenuItemID(menu, 2), kCmdModeTouchFree);
    EXPECT_EQ(GetMenuItemID(menu, 3), kCmdModeNotUsed);
    EXPECT_EQ(GetMenuItemID(menu, 5), kCmdMenuHelp);
    EXPECT_TRUE(GetMenuState(menu, 4, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_TRUE(GetMenuState(menu, 6, MF_BYPOSITION) & MF_SEPARATOR);
    DestroyMenu(menu);
}

TEST_F(TrayMenuTest, HiddenWindowChecksTheCurrentMode) {
    const struct {
        WORD setting;
        int checkedItem;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {5, 3}, {0, 3}};
    for (const auto& c : cases) {
        HMENU menu = BuildTrayMenu(false, c.setting);
        for (int item = 1; item <= 3; ++item) {
            EXPECT_EQ(State(menu, item), item == c.checkedItem ? UINT(MF_CHECKED) : 0u)
                << "Setting " << c.setting << ", item " << item;
        }
        // The title and Help are never checked, and while the window is hidden they are not grayed
        // either.
        EXPECT_EQ(State(menu, 0), 0u);
        EXPECT_EQ(State(menu, 5), 0u);
        DestroyMenu(menu);
    }
}

TEST_F(TrayMenuTest, VisibleWindowGraysModesAndHelpWithoutChecks) {
    // While the settings window is shown, the modes and Help are grayed and no mode is checked,
    // whatever the setting.
    HMENU menu = BuildTrayMenu(true, 2);
    for (int item : {1, 2, 3, 5}) {
        EXPECT_EQ(State(menu, item), UINT(MF_GRAYED)) << "item " << item;
    }
    EXPECT_EQ(State(menu, 0), 0u) << "the title stays enabled";
    DestroyMenu(menu);
}

// A menu text the language file lacks leaves an empty item and detail code
// 0006 for the next box; a complete file leaves the codes alone.
TEST_F(TrayMenuTest, AMissingMenuTextIsReportedToTheNextBox) {
    const struct {
        const char* file;
        const char* detail;
    } cases[] = {
        {"[Language]\r\nScanButton=Scan button\r\nMenuScan1=One-push\r\n"
         "MenuScan2=Touch-free\r\nMenuScan3=Not used\r\nMenuHelp=Help\r\n",
         "1234"},
        {"[Language]\r\nScanButton=Scan button\r\nMenuScan1=One-push\r\n"
         "MenuScan2=Touch-free\r\nMenuScan3=Not used\r\n",
         "0006"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case rewrites the same file before building the menu.
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << c.file;
        // A known code planted first shows whether the menu changed it.
        SetDetailCode("1234");
        HMENU menu = BuildTrayMenu(false, 1);
        ASSERT_TRUE(menu);
        EXPECT_STREQ(c.detail, Codes().detailCode);
        // A missing MenuHelp leaves the other items with their texts.
        EXPECT_EQ(Text(menu, 1), "  One-push");
        DestroyMenu(menu);
    }
}

}  // namespace
