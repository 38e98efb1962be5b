// Whether the settings window must let lower-integrity senders in: decided
// from the process token's elevation, on the real tokens Wine hands out.

#include <gtest/gtest.h>
#include <windows.h>

#include "ui/message_filter.h"

namespace {

TOKEN_ELEVATION_TYPE ElevationType(HANDLE token) {
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    DWORD size = 0;
    GetTokenInformation(token, TokenElevationType, &type, sizeof(type), &size);
    return type;
}

TEST(MessageFilter, ATokenThatCannotBeReadIsNotElevated) {
    EXPECT_FALSE(IsTokenElevated(nullptr));
    HANDLE notAToken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_FALSE(IsTokenElevated(notAToken));
    CloseHandle(notAToken);
}

// An administrator's logon gives a pair of tokens: the full one is elevated,
// the filtered one that Explorer and its programs run with is not.
TEST(MessageFilter, OfAnAdministratorsTwoTokensOnlyTheFullOneIsElevated) {
    HANDLE process = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &process));
    TOKEN_LINKED_TOKEN linked = {};
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(process, TokenLinkedToken, &linked, sizeof(linked), &size))
        << "this system gives the process no linked token";
    for (HANDLE token : {process, linked.LinkedToken}) {
        TOKEN_ELEVATION_TYPE type = ElevationType(token);
        ASSERT_NE(type, TokenElevationTypeDefault);
        EXPECT_EQ(IsTokenElevated(token), type == TokenElevationTypeFull) << "type " << type;
    }
    EXPECT_NE(IsTokenElevated(process), IsTokenElevated(linked.LinkedToken));
    CloseHandle(linked.LinkedToken);
    CloseHandle(process);
}

TEST(MessageFilter, TheWindowAcceptsTheDocumentedMessages) {
    HWND window = CreateWindowA("STATIC", "Tavrin Panel", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(window);
    EXPECT_TRUE(AllowDocumentedMessages(window));
    DestroyWindow(window);
}

}  // namespace
