// The setup package under Wine's own Windows Installer: silent install,
// silent uninstall and an upgrade, checked in the files, the registry, the
// still-image service (the emulator) and the running program.

#include <gtest/gtest.h>
#include <windows.h>
#include <msi.h>
#include <shlobj.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/sim_control.h"
#include "tests/e2e/driver/e2e_driver.h"

using namespace e2e;

namespace {

constexpr DWORD kInstallMs = 120000;
constexpr DWORD kStartMs = 20000;
constexpr char kTitle[] = "Tavrin Panel";
constexpr char kLaunchName[] = "Tavrin Panel";
constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// What the package puts below the program folder.
const char* const kPackageFiles[] = {
    "Tavrin.exe",  "TavrinSetupHelper.exe", "ResENG.ini",         "ResCHS.ini",
    "LICENSE.txt", "NOTICE-fonts.txt",      "Help\\Tavrin-c.pdf",
};

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

struct UninstallEntry {
    std::string key;
    std::string publisher;
    std::string version;
    std::string icon;
};

// The entries of the installed-programs list named "Tavrin Panel".
std::vector<UninstallEntry> TavrinEntries() {
    std::vector<UninstallEntry> entries;
    HKEY list = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &list) != ERROR_SUCCESS) {
        return entries;
    }
    char name[256];
    for (DWORD index = 0;; ++index) {
        DWORD length = sizeof(name);
        if (RegEnumKeyExA(list, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        std::string path = std::string(kUninstallKey) + "\\" + name;
        std::string displayName;
        if (!ReadRegistryString(HKEY_LOCAL_MACHINE, path, "DisplayName", displayName) ||
            displayName != "Tavrin Panel") {
            continue;
        }
        UninstallEntry entry;
        entry.key = name;
        ReadRegistryString(HKEY_LOCAL_MACHINE, path, "Publisher", entry.publisher);
        ReadRegistryString(HKEY_LOCAL_MACHINE, path, "DisplayVersion", entry.version);
        // The list shows the icon that Windows Installer keeps for the product.
        char icon[MAX_PATH] = "";
        DWORD iconLength = sizeof(icon);
        if (MsiGetProductInfoA(name, INSTALLPROPERTY_PRODUCTICON, icon, &iconLength) ==
            ERROR_SUCCESS) {
            entry.icon = icon;
        }
        entries.push_back(entry);
    }
    RegCloseKey(list);
    return entries;
}

// The command lines the still-image service has registered as "Tavrin Panel".
std::vector<std::string> Registrations() {
    std::vector<std::string> commandLines;
    sim::Scenario scenario;
    std::string error;
    EXPECT_TRUE(sim::control::ReadScenario(&scenario, &error)) << error;
    for (const sim::RegisteredApplication& application : scenario.applications) {
        if (application.name == kLaunchName) {
            commandLines.push_back(application.commandLine);
        }
    }
    return commandLines;
}

// A resident Tavrin found by its window, with a handle to read its exit code.
struct Resident {
    HWND window = nullptr;
    HANDLE process = nullptr;
    ~Resident() {
        if (process) {
            CloseHandle(process);
        }
    }
};

class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clean();
        // The machine's still-image service: the emulator, where the program
        // and the setup helper load it first. The package does not ship it.
        SHCreateDirectoryExA(nullptr, ProgramFolder().c_str(), nullptr);
        ASSERT_TRUE(CopyFileA((BinaryDir() + "\\sti.dll").c_str(),
                              (ProgramFolder() + "\\sti.dll").c_str(), FALSE));
    }
    void TearDown() override { Clean(); }

    // Removes what an earlier, failed run may have left installed.
    static void Clean() {
        for (const char* package : {TAVRIN_PACKAGE, TAVRIN_NEXT_PACKAGE}) {
            RunInstaller("/x", package, "cleanup");
        }
        ResetMachine();
    }

    // msiexec ACTION PACKAGE /qn with a verbose log among the artefacts;
    // returns its exit code (~0u when it did not end).
    static DWORD RunInstaller(const char* action, const std::string& package,
                              const std::string& logName) {
        std::string log =
            std::string(TAVRIN_WIN_BINARY_DIR) + "\\artifacts\\msi-" + logName + ".log";
        SHCreateDirectoryExA(nullptr, (std::string(TAVRIN_WIN_BINARY_DIR) + "\\artifacts").c_str(),
                             nullptr);
        Process msiexec;
        char system[MAX_PATH] = "";
        GetSystemDirectoryA(system, sizeof(system));
        std::string arguments =
            std::string(action) + " \"" + package + "\" /qn /l*v \"" + log + "\"";
        if (!msiexec.Start(std::string(system) + "\\msiexec.exe", arguments)) {
            return ~0u;
        }
        DWORD code = ~0u;
        msiexec.WaitForExit(kInstallMs, &code);
        return code;
    }

    static void ExpectPackageFiles(bool present) {
        for (const char* file : kPackageFiles) {
            EXPECT_EQ(FileExists(ProgramFolder() + "\\" + file), present)
                << file << (present ? " is missing" : " was left behind");
        }
    }

    // The hidden settings window of the program the installer started.
    static void FindResident(Resident& resident) {
        resident.window = WaitForWindow(kTitle, kStartMs);
        ASSERT_TRUE(resident.window) << "the installer did not leave Tavrin.exe running";
        DWORD pid = 0;
        GetWindowThreadProcessId(resident.window, &pid);
        resident.process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
        ASSERT_TRUE(resident.process);
    }

    static void WriteJobFile() {
        ASSERT_TRUE(WriteIni(SettingsFolder() + "\\ScanButton.ini", "Common", "Path",
                             "C:\\Scan\\capture.exe"));
    }
};

TEST_F(InstallerTest, SilentInstallPlacesFilesRegistersAndStartsHidden) {
    ASSERT_EQ(RunInstaller("/i", TAVRIN_PACKAGE, "install"), 0u);

    ExpectPackageFiles(true);
    std::vector<UninstallEntry> entries = TavrinEntries();
    ASSERT_EQ(entries.size(), 1u) << "one entry in the installed-programs list";
    EXPECT_EQ(entries[0].publisher, "Orlentex");
    EXPECT_EQ(entries[0].version, TAVRIN_PACKAGE_VERSION);
    EXPECT_TRUE(FileExists(entries[0].icon)) << "no product icon: \"" << entries[0].icon << "\"";

    std::vector<std::string> registered = Registrations();
    ASSERT_EQ(registered.size(), 1u) << "not registered with the still-image service";
    EXPECT_EQ(registered[0], "\"" + InstalledExe() + "\"");

    Resident resident;
    FindResident(resident);
    EXPECT_FALSE(IsWindowVisible(resident.window)) << "started without /HideUI";
    char path[MAX_PATH] = "";
    DWORD length = sizeof(path);
    ASSERT_TRUE(QueryFullProcessImageNameA(resident.process, 0, path, &length));
    EXPECT_EQ(lstrcmpiA(path, InstalledExe().c_str()), 0) << path;
}

TEST_F(InstallerTest, SilentUninstallEndsProgramAndKeepsSettings) {
    ASSERT_EQ(RunInstaller("/i", TAVRIN_PACKAGE, "install"), 0u);
    Resident resident;
    FindResident(resident);
    ASSERT_TRUE(FileExists(ConfigFile())) << "the program did not create its settings";
    WriteJobFile();
    std::string config = ReadWholeFile(ConfigFile());
    ASSERT_TRUE(FileExists(StartupShortcut()));

    EXPECT_EQ(RunInstaller("/x", TAVRIN_PACKAGE, "uninstall"), 0u);

    ASSERT_EQ(WaitForSingleObject(resident.process, kStartMs), WAIT_OBJECT_0)
        << "the uninstall left Tavrin.exe running";
    DWORD code = 99;
    GetExitCodeProcess(resident.process, &code);
    EXPECT_EQ(code, 0u) << "Tavrin.exe was not ended its own way";
    ExpectPackageFiles(false);
    EXPECT_FALSE(DirectoryExists(ProgramFolder() + "\\Help"));
    EXPECT_TRUE(TavrinEntries().empty()) << "the installed-programs entry is still there";
    EXPECT_TRUE(Registrations().empty()) << "still registered with the still-image service";
    EXPECT_FALSE(FileExists(StartupShortcut())) << "the startup shortcut is still there";
    EXPECT_EQ(ReadWholeFile(ConfigFile()), config) << "config.ini did not survive as it was";
    EXPECT_EQ(ReadIni(SettingsFolder() + "\\ScanButton.ini", "Common", "Path"),
              "C:\\Scan\\capture.exe");
}

TEST_F(InstallerTest, UpgradeReplacesProgramAndKeepsSettings) {
    ASSERT_EQ(RunInstaller("/i", TAVRIN_PACKAGE, "install"), 0u);
    Resident old;
    FindResident(old);
    ASSERT_TRUE(WriteIni(ConfigFile(), "AppData", "Setting", "2"));
    WriteJobFile();
    std::string config = ReadWholeFile(ConfigFile());

    ASSERT_EQ(RunInstaller("/i", TAVRIN_NEXT_PACKAGE, "upgrade"), 0u);

    EXPECT_EQ(WaitForSingleObject(old.process, kStartMs), WAIT_OBJECT_0)
        << "the older version's program is still running";
    ExpectPackageFiles(true);
    std::vector<UninstallEntry> entries = TavrinEntries();
    ASSERT_EQ(entries.size(), 1u) << "the older version is still listed";
    EXPECT_EQ(entries[0].version, TAVRIN_NEXT_VERSION);
    EXPECT_EQ(Registrations().size(), 1u);
    Resident resident;
    FindResident(resident);
    EXPECT_NE(GetProcessId(resident.process), GetProcessId(old.process));
    EXPECT_EQ(ReadWholeFile(ConfigFile()), config) << "the upgrade changed config.ini";
    EXPECT_EQ(ReadIni(SettingsFolder() + "\\ScanButton.ini", "Common", "Path"),
              "C:\\Scan\\capture.exe");
}

}  // namespace
