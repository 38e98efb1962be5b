// The notification-area icon kept in place: the shell's answers come from a
// stand-in that refuses when told to, the window and its timers are real.

#include <gtest/gtest.h>

#include <vector>

#include "ui/notify_icon.h"

namespace {

// Id of the timer NotifyIcon is given for its retries; WaitForTimer uses the next id up for its
// own deadline, so the two never meet.
constexpr UINT_PTR kTimer = 101;
constexpr UINT kCallback = 1124;

// What the stand-in shell was asked, and how many adds it still refuses.
struct ShellCall {
    // NIM_ADD, NIM_MODIFY, NIM_SETVERSION or NIM_DELETE, as NotifyIcon passed it.
    DWORD command;
    // Set only for NIM_SETVERSION calls, 0 for every other command.
    UINT version;
};
// Outlives each test, so SetUp and every loop case clear it before counting.
std::vector<ShellCall> g_calls;
// With 1, the first NIM_ADD is refused and the second one succeeds.
int g_refusedAdds = 0;

// Has Shell_NotifyIconA's signature, so NotifyIcon can call it in place of the shell.
BOOL WINAPI StandInShell(DWORD command, PNOTIFYICONDATAA data) {
    g_calls.push_back({command, command == NIM_SETVERSION ? data->uVersion : 0});
    if (command == NIM_ADD && g_refusedAdds > 0) {
        --g_refusedAdds;
        return FALSE;
    }
    // Nothing was added that could be modified.
    return command == NIM_MODIFY ? FALSE : TRUE;
}

// Counts the recorded calls of one command, e.g. two NIM_ADD after a refused add and its retry.
int Count(DWORD command) {
    int n = 0;
    for (const ShellCall& call : g_calls) {
        n += call.command == command ? 1 : 0;
    }
    return n;
}

// Waits for the window's timer kTimer, as the dialog's message loop would
// meet it; false when it never fires.
bool WaitForTimer(HWND window) {
    // The deadline is 1000 ms past the retry delay, so a retry that was planned fires first.
    UINT_PTR id = SetTimer(window, kTimer + 1, NotifyIcon::kRetryMs + 1000, nullptr);
    MSG message;
    // Filtering on WM_TIMER for this window leaves every other message queued.
    while (GetMessageA(&message, window, WM_TIMER, WM_TIMER) > 0) {
        if (message.wParam == kTimer) {
            KillTimer(window, id);
            return true;
        }
        if (message.wParam == id) {
            KillTimer(window, id);
            return false;
        }
    }
    // Reached when GetMessageA returns 0 or -1, with neither timer seen.
    return false;
}

class NotifyIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = CreateWindowA("STATIC", "owner", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(window_);
        // The icon handle is only passed through to Add.
        icon_ = LoadIconA(nullptr, MAKEINTRESOURCEA(32512));
        g_calls.clear();
        g_refusedAdds = 0;
    }
    // Destroying the window also ends any retry timer it still holds.
    void TearDown() override { DestroyWindow(window_); }
    HWND window_ = nullptr;
    HICON icon_ = nullptr;
};

TEST_F(NotifyIconTest, ARefusedAddIsRetriedOnTheTimerUntilTheShellTakesIt) {
    NotifyIcon icon(kTimer, StandInShell);
    g_refusedAdds = 1;
    EXPECT_FALSE(icon.Add(window_, kCallback, icon_, "Tavrin Panel"));
    EXPECT_FALSE(icon.added());
    // The test calls OnRetryTimer itself, the way the dialog's loop would on this WM_TIMER.
    ASSERT_TRUE(WaitForTimer(window_)) << "no retry was planned";
    icon.OnRetryTimer();
    EXPECT_TRUE(icon.added());
    EXPECT_EQ(Count(NIM_ADD), 2);
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(g_calls.back().command, static_cast<DWORD>(NIM_SETVERSION));
    EXPECT_EQ(g_calls.back().version, static_cast<UINT>(NOTIFYICON_VERSION_4));
    EXPECT_FALSE(WaitForTimer(window_)) << "the retries go on after the icon was added";
}

// Case {0, 2}: one accepted add, then one more for the new taskbar; case {1, 2}: one refused add,
// then the one for the taskbar, which succeeds.
TEST_F(NotifyIconTest, ANewTaskbarGetsTheIconWhetherOrNotItWasAdded) {
    const struct {
        int refusedAdds;
        int addsAfterNewTaskbar;
    } cases[] = {{0, 2}, {1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusedAdds);
        g_calls.clear();
        g_refusedAdds = c.refusedAdds;
        // Built inside the loop, so each case starts with a new icon and its destructor runs
        // before the next case.
        NotifyIcon icon(kTimer, StandInShell);
        icon.Add(window_, kCallback, icon_, "Tavrin Panel");
        icon.OnTaskbarCreated();
        EXPECT_TRUE(icon.added());
        EXPECT_EQ(Count(NIM_ADD), c.addsAfterNewTaskbar);
        EXPECT_TRUE(icon.Remove());
    }
}

TEST_F(NotifyIconTest, TheRealShellTakesTheIconAndItsVersion) {
    NotifyIcon icon(kTimer);
    ASSERT_TRUE(icon.Add(window_, kCallback, icon_, "Tavrin Panel"));
    // A NIM_MODIFY on the same window and id 0 succeeds only while the shell holds that icon.
    NOTIFYICONDATAA probe = {};
    probe.cbSize = sizeof(probe);
    probe.hWnd = window_;
    probe.uID = 0;
    EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &probe));
    EXPECT_TRUE(icon.Remove());
    EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &probe));
}

}  // namespace
