// The settings folder, the record written to config.ini, the custom job
// switch and the install-folder lookup, on the prefix's real folders and
// registry.

#include <gtest/gtest.h>
#include <aclapi.h>
#include <shlobj.h>

#include <string>

#include "settings/folder_access.h"
#include "settings/settings.h"
#include "texts/coded_message.h"
#include "models/model_types.h"

namespace {

// The all-users application data folder the shell reports, under which the settings folder is
// expected.
std::string CommonData() {
    char path[MAX_PATH];
    SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// Reads one key of config.ini; the default "absent" tells a missing key apart from an empty value,
// and values are cut to 63 characters.
std::string ReadKey(const char* section, const char* key) {
    char value[64] = "";
    GetPrivateProfileStringA(section, key, "absent", value, sizeof(value), Settings().configFile);
    return value;
}

class SettingsTest : public ::testing::Test {
protected:
    // The states are reset before PrepareSettingsFolder, which fills the file paths; the deletes
    // must come after it, because only then do the paths name the files, and every test then
    // starts without config.ini or the custom job file.
    void SetUp() override {
        Codes() = CodeState{};
        CurrentModelType() = 0;
        Settings() = SettingsState{};
        ASSERT_TRUE(PrepareSettingsFolder());
        DeleteFileA(Settings().configFile);
        DeleteFileA(Settings().customJobFile);
    }
    // Removes the two files but leaves the folder, which the next test prepares again.
    void TearDown() override {
        DeleteFileA(Settings().configFile);
        DeleteFileA(Settings().customJobFile);
        CurrentModelType() = 0;
    }
};

TEST_F(SettingsTest, PreparedFolderHoldsTheThreeFiles) {
    std::string folder = CommonData() + "\\Orlentex\\Tavrin";
    DWORD attributes = GetFileAttributesA(folder.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(std::string(Settings().configFile), folder + "\\config.ini");
    EXPECT_EQ(std::string(Settings().jobFile), folder + "\\ScanButton.ini");
    EXPECT_EQ(std::string(Settings().customJobFile), folder + "\\ScanButtonCstm.ini");
    // Preparing a second time has to succeed when the folder and its paths are already there.
    EXPECT_TRUE(PrepareSettingsFolder()) << "an existing folder is reused";
}

// Wine derives file permissions from Unix modes and keeps no list of its own,
// so the entry the folder gets is checked as built.
TEST(FolderAccess, EveryUserMayChangeFilesButNotPermissions) {
    LocalOwner acl;
    ASSERT_TRUE(BuildUsersModifyAcl(nullptr, acl));
    PACL list = static_cast<PACL>(acl.get());
    // The built list must hold exactly one entry, the one for all authenticated users.
    ASSERT_EQ(list->AceCount, 1);
    BYTE users[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(users);
    // The Authenticated Users SID is built here to compare with the entry's SID.
    ASSERT_TRUE(CreateWellKnownSid(WinAuthenticatedUserSid, nullptr, users, &size));
    ACCESS_ALLOWED_ACE* ace = nullptr;
    ASSERT_TRUE(GetAce(list, 0, reinterpret_cast<void**>(&ace)));
    EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_TRUE(EqualSid(&ace->SidStart, users)) << "the entry is for Authenticated Users";
    const DWORD modify = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;
    EXPECT_EQ(ace->Mask & modify, modify) << "read, write, create and delete";
    EXPECT_EQ(ace->Mask & (WRITE_DAC | WRITE_OWNER), 0u) << "no permission or owner changes";
    EXPECT_EQ(ace->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE),
              OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)
        << "inherited by files and subfolders";
}

// An access list with one allow entry for the well-known SID.
struct OneEntryList {
    // DWORD alignment lets the byte buffer serve as an ACL; 256 bytes hold the header and one
    // entry with a SID of any size.
    alignas(DWORD) BYTE bytes[256];
    PACL get() { return reinterpret_cast<PACL>(bytes); }

    // Builds the SID, makes the buffer an empty list, then adds one allow entry with the given
    // rights and inheritance flags.
    OneEntryList(WELL_KNOWN_SID_TYPE who, DWORD rights, BYTE flags) {
        BYTE sid[SECURITY_MAX_SID_SIZE];
        DWORD size = sizeof(sid);
        CreateWellKnownSid(who, nullptr, sid, &size);
        InitializeAcl(get(), sizeof(bytes), ACL_REVISION);
        AddAccessAllowedAceEx(get(), ACL_REVISION, flags, rights, sid);
    }
};

// Traced by case: an INHERITED_ACE flag or rights beyond modify still count; a missing DELETE, no
// inheritance to files, an entry that applies only below the folder, or a different group do not.
TEST(FolderAccess, OnlyAFullInheritedEntryForAuthenticatedUsersCountsAsThere) {
    const DWORD modify = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;
    const BYTE all = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    struct Case {
        const char* what;
        OneEntryList list;
        bool there;
    } cases[] = {
        {"the entry the program writes", {WinAuthenticatedUserSid, modify, all}, true},
        {"the same, inherited from above",
         {WinAuthenticatedUserSid, modify, all | INHERITED_ACE},
         true},
        {"full control", {WinAuthenticatedUserSid, FILE_ALL_ACCESS, all}, true},
        {"no delete", {WinAuthenticatedUserSid, modify & ~DELETE, all}, false},
        {"not for files", {WinAuthenticatedUserSid, modify, CONTAINER_INHERIT_ACE}, false},
        {"only for what is below",
         {WinAuthenticatedUserSid, modify, all | INHERIT_ONLY_ACE},
         false},
        {"another group", {WinBuiltinUsersSid, modify, all}, false},
    };
    // The cases are not const because OneEntryList::get is not a const method.
    for (Case& c : cases) {
        EXPECT_EQ(c.there, HasUsersModifyEntry(c.list.get())) << c.what;
    }
    // A null list counts as having no entry.
    EXPECT_FALSE(HasUsersModifyEntry(nullptr));
}

// Counts the writes of the list and answers as a folder owned by another
// user does for anyone but administrators. (Wine keeps no list of its own
// here, so a folder never reads back with the entry; whether an entry that
// is there is left alone is the decision above.)
int g_writes = 0;
// Has the parameters and result of SetNamedSecurityInfoA, so GrantUsersAccess can be given it in
// place of the real write.
DWORD WINAPI RefuseWrite(LPSTR, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID, PSID, PACL, PACL) {
    ++g_writes;
    return ERROR_ACCESS_DENIED;
}
TEST(FolderAccess, ARefusedWriteLetsStartUpGoOn) {
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof(temp), temp);
    std::string folder = std::string(temp) + "tavrin-access-test";
    // The result is ignored, so a folder left over from an earlier run is reused.
    CreateDirectoryA(folder.c_str(), nullptr);
    // The codes are cleared first, so the "0000" checked below comes from this call alone.
    Codes() = CodeState{};
    g_writes = 0;
    // The refused write still returns true, and start-up carries on.
    EXPECT_TRUE(GrantUsersAccess(folder.c_str(), RefuseWrite));
    EXPECT_EQ(1, g_writes) << "a folder without the entry gets it written";
    EXPECT_STREQ("0000", Codes().detailCode) << "nothing to report";

    RemoveDirectoryA(folder.c_str());
}

TEST_F(SettingsTest, FirstReadWritesDefaultsAndKeepsUnknownModes) {
    // With no config.ini the first read writes the default record: version 0, Setting 1, App 3 and
    // Taskbar 1 for model type 0.
    ASSERT_TRUE(ReadSettings());
    EXPECT_EQ(Settings().record.Setting, 1);
    EXPECT_EQ(ReadKey("IniFileVer", "Version"), "0");
    EXPECT_EQ(ReadKey("AppData", "Setting"), "1");
    EXPECT_EQ(ReadKey("AppData", "App"), "3");
    EXPECT_EQ(ReadKey("AppData", "Taskbar"), "1");

    // Setting 7 is not a default value; the read keeps it in the record and leaves it in the file.
    WritePrivateProfileStringA("AppData", "Setting", "7", Settings().configFile);
    ASSERT_TRUE(ReadSettings());
    EXPECT_EQ(Settings().record.Setting, 7);
    EXPECT_EQ(ReadKey("AppData", "Setting"), "7");
}

TEST_F(SettingsTest, PanelModelsGetAppR4AndOthersApp) {
    const struct {
        ModelType model;
        const char* appR4;
        const char* app;
    } cases[] = {
        {0, "absent", "3"},  {11, "2", "absent"}, {13, "2", "absent"}, {21, "2", "absent"},
        {28, "2", "absent"}, {12, "absent", "3"}, {1, "absent", "3"},  {38, "absent", "3"},
    };
    for (const auto& c : cases) {
        // The file is deleted for each case, because a save does not remove keys of the other
        // kind, as the next test shows.
        DeleteFileA(Settings().configFile);
        CurrentModelType() = c.model;
        // Models 11, 13, 21 and 28 write AppR4=2 and no App key; models 0, 12, 1 and 38 write
        // App=3 and no AppR4 key.
        ASSERT_TRUE(SaveSettings());
        EXPECT_EQ(ReadKey("AppData", "AppR4"), c.appR4) << "model " << c.model;
        EXPECT_EQ(ReadKey("AppData", "App"), c.app) << "model " << c.model;
    }
}

TEST_F(SettingsTest, AppR4WrittenForOneModelSurvivesAnother) {
    CurrentModelType() = 11;
    ASSERT_TRUE(SaveSettings());
    CurrentModelType() = 0;
    ASSERT_TRUE(SaveSettings());
    // The AppR4 key of the first save remains next to the App key of the second.
    EXPECT_EQ(ReadKey("AppData", "AppR4"), "2");
    EXPECT_EQ(ReadKey("AppData", "App"), "3");
}

// A switch notice that counts its calls.
class ReloadSwitchTest : public SettingsTest {
protected:
    // The base SetUp runs first, so the notice counts only calls made by the test itself.
    void SetUp() override {
        SettingsTest::SetUp();
        notices_ = 0;
        SetCustomJobSwitchNotice([] { ++notices_; });
    }
    void TearDown() override {
        // The notice is removed before the base TearDown, so nothing calls it after this fixture
        // ends.
        SetCustomJobSwitchNotice(nullptr);
        SettingsTest::TearDown();
    }
    // The notices since the last call.
    static int TakeNotices() {
        int count = notices_;
        notices_ = 0;
        return count;
    }
    // Static so that the captureless lambda given as the notice can reach it.
    static int notices_;
};
int ReloadSwitchTest::notices_ = 0;

TEST_F(ReloadSwitchTest, UnchangedSwitchWritesNothingAndGivesNoNotice) {
    // Without a custom job file the switch reads as unchanged; the reload succeeds and config.ini
    // must not even be created.
    ASSERT_TRUE(ReloadCustomJobSwitch());
    EXPECT_EQ(GetFileAttributesA(Settings().configFile), INVALID_FILE_ATTRIBUTES)
        << "nothing may be written while Enable is unchanged";
    EXPECT_EQ(TakeNotices(), 0);
    EXPECT_EQ(IsCustomJobSwitchChanged(), 0);
}

TEST_F(ReloadSwitchTest, ChangedSwitchRewritesSettingsAndGivesOneNotice) {
    // Enable=1 differs from the cached switch; the Setting value 2 written beforehand shows that
    // the reload reads the record again.
    WritePrivateProfileStringA("Common", "Enable", "1", Settings().customJobFile);
    WritePrivateProfileStringA("AppData", "Setting", "2", Settings().configFile);
    EXPECT_EQ(IsCustomJobSwitchChanged(), 1);
    EXPECT_EQ(IsCustomJobSwitchChanged(), 1) << "asking must not change the cached value";
    ASSERT_TRUE(ReloadCustomJobSwitch());
    EXPECT_EQ(Settings().customJobsEnabled, 1);
    EXPECT_EQ(Settings().record.Setting, 2);
    EXPECT_EQ(ReadKey("AppData", "Taskbar"), "1");
    EXPECT_EQ(TakeNotices(), 1);
    // The switch change leaves main code "0015" in the codes.
    EXPECT_STREQ(Codes().mainCode, "0015");
    ASSERT_TRUE(ReloadCustomJobSwitch());
    EXPECT_EQ(TakeNotices(), 0) << "a second call without change gives no notice";
    EXPECT_EQ(IsCustomJobSwitchChanged(), 0);
}

TEST(InstallDir, ReadsTheValueOrFailsWithDetail0001) {
    const char* keyPath = "SOFTWARE\\TavrinTests\\InstallDir";
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    // kPathBytes is the size GetInstallDir expects for the folder buffer.
    char folder[kPathBytes] = "";
    const char value[] = "C:\\Program Files\\Orlentex\\Utility\\";
    RegSetValueExA(key, "InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   sizeof(value));
    // Reads the InstallDir value from the given key under HKEY_LOCAL_MACHINE, ending backslash
    // included.
    EXPECT_TRUE(GetInstallDir(keyPath, folder));
    EXPECT_STREQ(folder, value);

    // Stored without a terminator: the text still ends where the data ends.
    const char unterminated[] = {'C', ':', '\\', 'U'};
    RegSetValueExA(key, "InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(unterminated),
                   sizeof(unterminated));
    EXPECT_TRUE(GetInstallDir(keyPath, folder));
    EXPECT_STREQ(folder, "C:\\U");

    std::string tooLong(300, 'x');
    // 300 characters plus the terminator is more than the buffer can hold.
    RegSetValueExA(key, "InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(tooLong.c_str()),
                   static_cast<DWORD>(tooLong.size() + 1));
    // The detail code is set to "0000" first, so the "0001" seen next comes from this call.
    SetDetailCode("0000");
    EXPECT_FALSE(GetInstallDir(keyPath, folder)) << "a longer value is refused, never cut";
    EXPECT_STREQ(Codes().detailCode, "0001");
    RegCloseKey(key);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, keyPath);

    // With the key deleted, the lookup fails with the same detail code as a value that is too
    // long.
    SetDetailCode("0000");
    EXPECT_FALSE(GetInstallDir(keyPath, folder));
    EXPECT_STREQ(Codes().detailCode, "0001");
}

}  // namespace
