// The search for the launching device's driver description among the
// still-image class subkeys, and the reading of registry strings that were
// stored without their terminator.

#include "device/launch_info.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/registry_value.h"

namespace {

// Device names no emulator scenario uses.
constexpr char kDeviceName[] = "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\T901";
// Differs from kDeviceName only in its last character, which the unterminated-DeviceID test relies
// on.
constexpr char kOtherName[] = "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\T902";
// Below the class root, for the search's last resort.
constexpr char kRootRelativeName[] = "TavrinSearchTest\\0001";

// One subkey to write below the still-image class key; deviceId and driverDesc are always written
// and pass through std::string, so they must not be null.
struct Subkey {
    const char* name;
    const char* deviceId;
    const char* subClass;        // null: not written
    const char* createFileName;  // null: not written
    const char* driverDesc;
};

class RegistrySearch : public ::testing::Test {
protected:
    // Deletes each recorded path with results ignored, so a path already removed by an earlier
    // call, or listed twice because a key was created again, causes no failure; the first test
    // also calls this between its cases.
    void TearDown() override {
        for (const std::string& path : written_) {
            RegDeleteTreeA(HKEY_LOCAL_MACHINE, path.c_str());
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str());
        }
    }

    // Creates a key below the local machine, removed after the test.
    HKEY Create(const std::string& path) {
        HKEY key = nullptr;
        EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &key, nullptr))
            << "cannot create " << path;
        // The path is recorded even if creation failed, so TearDown still tries to remove it.
        written_.push_back(path);
        return key;
    }

    // A string value. `terminated` false stores its bytes without the
    // terminator; the registry functions would add one to a REG_SZ value, so
    // it is stored as the bytes alone, as a device installation may.
    static void SetString(HKEY key, const char* name, const std::string& value,
                          bool terminated = true) {
        // For "abc": terminated it is 4 bytes of REG_SZ, unterminated 3 bytes of REG_BINARY.
        DWORD bytes = static_cast<DWORD>(value.size() + (terminated ? 1 : 0));
        ASSERT_EQ(ERROR_SUCCESS,
                  RegSetValueExA(key, name, 0, terminated ? REG_SZ : REG_BINARY,
                                 reinterpret_cast<const BYTE*>(value.c_str()), bytes));
        // Reading the size back confirms exactly bytes were stored, so an unterminated value
        // really lacks its terminator.
        DWORD stored = 0;
        ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &stored));
        ASSERT_EQ(bytes, stored) << "the value was not stored as asked";
    }

    void WriteSubkey(const Subkey& subkey) {
        HKEY key = Create(std::string(kStillImageClassKey) + "\\" + subkey.name);
        SetString(key, "DeviceID", subkey.deviceId);
        SetString(key, "DriverDesc", subkey.driverDesc);
        if (subkey.subClass) {
            SetString(key, "SubClass", subkey.subClass);
        }
        if (subkey.createFileName) {
            SetString(key, "CreateFileName", subkey.createFileName);
        }
        RegCloseKey(key);
    }

    // The search's answer, in a buffer that starts full of garbage.
    static std::string Search(const char* deviceName, bool* found = nullptr) {
        // As in the launch tests, the garbage fill makes the terminator check pass only if
        // FindDriverDescription wrote one.
        char buffer[kLaunchInfoBytes];
        memset(buffer, 'x', sizeof(buffer));
        bool result = FindDriverDescription(deviceName, buffer);
        if (found) {
            *found = result;
        }
        EXPECT_NE(nullptr, memchr(buffer, '\0', sizeof(buffer))) << "the buffer has no terminator";
        return std::string(buffer, strnlen(buffer, sizeof(buffer)));
    }

    std::vector<std::string> written_;
};

struct SearchCase {
    const char* what;
    std::vector<Subkey> subkeys;
    const char* expected;
};

TEST_F(RegistrySearch, ALaterSubkeyOfTheSameDeviceCountsOnlyAsAStillImageDevice) {
    // A later subkey with the same DeviceID replaces an earlier match only when its SubClass is
    // "StillImage" and its CreateFileName is present and non-empty; a subkey of another device is
    // passed over whatever it holds.
    const SearchCase cases[] = {
        {"only the second is a still-image device with a file name",
         {{"T901", kDeviceName, nullptr, nullptr, "First"},
          {"T902", kDeviceName, "StillImage", "\\\\.\\Usbscan0", "Second"}},
         "Second"},
        {"only the first is",
         {{"T901", kDeviceName, "StillImage", "\\\\.\\Usbscan0", "First"},
          {"T902", kDeviceName, "StillImage", nullptr, "Second"}},
         "First"},
        {"the second has an empty file name",
         {{"T901", kDeviceName, nullptr, nullptr, "First"},
          {"T902", kDeviceName, "StillImage", "", "Second"}},
         "First"},
        {"the second is of another subclass",
         {{"T901", kDeviceName, nullptr, nullptr, "First"},
          {"T902", kDeviceName, "Scanner", "\\\\.\\Usbscan0", "Second"}},
         "First"},
        {"another device's subkey comes first",
         {{"T901", kOtherName, "StillImage", "\\\\.\\Usbscan1", "Other"},
          {"T902", kDeviceName, nullptr, nullptr, "Mine"}},
         "Mine"},
    };
    // All cases share one fixture, so each case's keys are deleted and the list emptied before the
    // next case writes T901 and T902 again.
    for (const SearchCase& c : cases) {
        for (const Subkey& subkey : c.subkeys) {
            WriteSubkey(subkey);
        }
        bool found = false;
        EXPECT_EQ(c.expected, Search(kDeviceName, &found)) << c.what;
        EXPECT_TRUE(found) << c.what;
        TearDown();
        written_.clear();
    }
}

// No class subkey names this device, so the search falls back to the key of that name below
// kClassRoot; when that key is missing too, the answer is "error" and found is false.
TEST_F(RegistrySearch, WithoutAMatchingSubkeyTheKeyNamedAfterTheDeviceIsAsked) {
    HKEY key = Create(std::string(kClassRoot) + "\\" + kRootRelativeName);
    SetString(key, "DriverDesc", "Velonix");
    RegCloseKey(key);
    EXPECT_EQ("Velonix", Search(kRootRelativeName));

    bool found = true;
    EXPECT_EQ("error", Search("TavrinSearchTest\\0002", &found));
    EXPECT_FALSE(found);
}

// The stored DeviceID is kOtherName less its last character with no terminator, so the comparison
// must respect its exact length: the longer kOtherName must not match, the shorter string must.
TEST_F(RegistrySearch, ADeviceIdStoredWithoutTerminatorMatchesOnlyTheWholeName) {
    HKEY key = Create(std::string(kStillImageClassKey) + "\\T901");
    // The name of T902 less its last character.
    std::string shorter(kOtherName, strlen(kOtherName) - 1);
    SetString(key, "DeviceID", shorter, false);
    SetString(key, "DriverDesc", "Prefix");
    RegCloseKey(key);
    EXPECT_EQ("error", Search(kOtherName)) << "a stored prefix matched a longer name";
    EXPECT_EQ("Prefix", Search(shorter.c_str()));
}

// Both values lack terminators; the answer still comes back terminated as "Brisko".
TEST_F(RegistrySearch, ADescriptionStoredWithoutTerminatorIsTerminated) {
    HKEY key = Create(std::string(kStillImageClassKey) + "\\T901");
    SetString(key, "DeviceID", kDeviceName, false);
    SetString(key, "DriverDesc", "Brisko", false);
    RegCloseKey(key);
    EXPECT_EQ("Brisko", Search(kDeviceName));
}

// A description exactly kLaunchInfoBytes long leaves no room for a terminator, so it is refused
// and "error" returned; one character shorter and terminated, it is taken whole.
TEST_F(RegistrySearch, ADescriptionThatFillsTheBufferWithoutTerminatorIsNotTaken) {
    HKEY key = Create(std::string(kStillImageClassKey) + "\\T901");
    SetString(key, "DeviceID", kDeviceName);
    SetString(key, "DriverDesc", std::string(kLaunchInfoBytes, 'D'), false);
    RegCloseKey(key);
    EXPECT_EQ("error", Search(kDeviceName));

    // The key already exists; creating it again opens it, and only DriverDesc is replaced.
    key = Create(std::string(kStillImageClassKey) + "\\T901");
    SetString(key, "DriverDesc", std::string(kLaunchInfoBytes - 1, 'D'));
    RegCloseKey(key);
    EXPECT_EQ(std::string(kLaunchInfoBytes - 1, 'D'), Search(kDeviceName))
        << "127 characters and the terminator fit";
}

// With a 4-byte buffer: "Bare" (3 bytes, unterminated) is read and terminated; "Full" (4 bytes,
// unterminated) would need a fifth byte, so it fails and leaves out untouched; "Fits" (3
// characters plus terminator) fills the buffer exactly; a missing value fails.
TEST_F(RegistrySearch, StringValuesAreReadTerminatedOrNotAtAll) {
    HKEY key = Create("SOFTWARE\\TavrinSearchTest");
    SetString(key, "Bare", "abc", false);
    SetString(key, "Full", "abcd", false);
    SetString(key, "Fits", "abc");
    char out[4];
    memset(out, 'x', sizeof(out));
    EXPECT_TRUE(ReadRegString(key, "Bare", out, sizeof(out)));
    EXPECT_STREQ("abc", out);
    memset(out, 'x', sizeof(out));
    EXPECT_FALSE(ReadRegString(key, "Full", out, sizeof(out))) << "no room for the terminator";
    EXPECT_EQ('x', out[0]) << "a failed read wrote into the buffer";
    EXPECT_TRUE(ReadRegString(key, "Fits", out, sizeof(out)));
    EXPECT_STREQ("abc", out);
    EXPECT_FALSE(ReadRegString(key, "Missing", out, sizeof(out)));
    RegCloseKey(key);
}

}  // namespace
