// The single-instance mutex: its security, and a creation the system refuses
// taken as another copy's mutex.

#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "app/single_instance.h"

namespace {

std::string UniqueName(const char* what) {
    return std::string("Global\\TavrinTest.") + what + "." + std::to_string(GetCurrentProcessId());
}

TEST(SingleInstance, TheFirstCreatesAndTheSecondFindsItExisting) {
    std::string name = UniqueName("pair");
    InstanceMutex first = CreateInstanceMutex(name);
    ASSERT_TRUE(first.handle);
    EXPECT_FALSE(first.existed);
    InstanceMutex second = CreateInstanceMutex(name);
    EXPECT_TRUE(second.handle);
    EXPECT_TRUE(second.existed);
    CloseHandle(second.handle);
    CloseHandle(first.handle);
}

TEST(SingleInstance, EveryLoggedOnUserMayOpenTheMutex) {
    InstanceMutex mutex = CreateInstanceMutex(UniqueName("security"));
    ASSERT_TRUE(mutex.handle);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS),
              GetSecurityInfo(mutex.handle, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor));
    LPSTR text = nullptr;
    ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorA(
        descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr));
    std::string sddl = text;
    EXPECT_NE(sddl.find("(A;;0x100001;;;AU)"), std::string::npos) << sddl;
    LocalFree(text);
    LocalFree(descriptor);
    CloseHandle(mutex.handle);
}

// What a standard user meets when another user's copy created the mutex with
// a security that refuses it: creation fails with access denied.
std::vector<DWORD> g_openedFor;
HANDLE WINAPI RefuseCreate(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
}
HANDLE WINAPI RecordOpen(DWORD access, BOOL, LPCSTR) {
    g_openedFor.push_back(access);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
}
HANDLE WINAPI FailCreate(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR) {
    SetLastError(ERROR_INVALID_HANDLE);  // the name belongs to another kind of object
    return nullptr;
}

TEST(SingleInstance, ARefusedCreationIsAnotherCopysMutexOpenedForWaitingOnly) {
    const struct {
        HANDLE(WINAPI* create)(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR);
        std::vector<DWORD> opens;
    } cases[] = {
        {RefuseCreate, {SYNCHRONIZE}},
        {FailCreate, {}},
    };
    for (const auto& c : cases) {
        g_openedFor.clear();
        InstanceMutexCalls calls;
        calls.create = c.create;
        calls.open = RecordOpen;
        InstanceMutex mutex = CreateInstanceMutex(UniqueName("refused"), calls);
        EXPECT_TRUE(mutex.existed) << "a refusal must lead to the window search";
        EXPECT_EQ(g_openedFor, c.opens);
    }
}

}  // namespace
