// The hand-over to a running instance: the resident may take the foreground
// before it is asked to show its window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/instance_handover.h"
#include "ui/window_messages.h"

namespace {

std::vector<std::string> g_calls;

BOOL WINAPI RecordAllow(DWORD processId) {
    g_calls.push_back("allow " + std::to_string(processId));
    return TRUE;
}

LRESULT WINAPI RecordSend(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    g_calls.push_back("send " + std::to_string(message));
    return SendMessageA(window, message, wParam, lParam);
}

UINT g_received = 0;

LRESULT CALLBACK ResidentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMsgShowSettings) {
        g_received = message;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A window standing in for the resident's settings window.
class HandoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA type = {};
        type.lpfnWndProc = ResidentProc;
        type.hInstance = GetModuleHandleA(nullptr);
        type.lpszClassName = "HandoverTestResident";
        RegisterClassA(&type);
        window_ = CreateWindowA("HandoverTestResident", "Tavrin Panel", WS_OVERLAPPED, 0, 0, 10, 10,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(window_);
        g_calls.clear();
        g_received = 0;
    }
    void TearDown() override { DestroyWindow(window_); }
    HWND window_ = nullptr;
};

TEST_F(HandoverTest, TheResidentMayTakeTheForegroundBeforeItIsAskedToShowItself) {
    HandoverCalls calls;
    calls.allowForeground = RecordAllow;
    calls.send = RecordSend;
    ShowRunningInstance(window_, calls);
    std::vector<std::string> expected = {"allow " + std::to_string(GetCurrentProcessId()),
                                         "send " + std::to_string(kMsgShowSettings)};
    EXPECT_EQ(g_calls, expected);
    EXPECT_EQ(g_received, kMsgShowSettings);
}

TEST_F(HandoverTest, TheSystemCallsDeliverTheRequest) {
    ShowRunningInstance(window_);
    EXPECT_EQ(g_received, kMsgShowSettings);
}

}  // namespace
