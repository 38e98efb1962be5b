// The setup package under Wine's own Windows Installer: silent install,
// silent uninstall and an upgrade, checked in the files, the registry, the
// still-image service (the emulator), the startup shortcut and the running
// program. Wine runs every process as one administrator in one session;
// another desktop stands in for another session, whose windows the
// installing user's desktop does not see.

#include <gtest/gtest.h>
#include <windows.h>
#include <msi.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/owners.h"
#include "sim/sim_control.h"
#include "tests/e2e/driver/e2e_driver.h"
#include "ui/window_messages.h"

using namespace e2e;

namespace {

constexpr DWORD kInstallMs = 120000;
constexpr DWORD kStartMs = 20000;
constexpr char kTitle[] = "Tavrin Panel";
constexpr char kLaunchName[] = "Tavrin Panel";
constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr char kOtherDesktop[] = "TavrinOtherSession";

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

// The image name of the process that started process pid ("" when unknown).
std::string ParentImageName(DWORD pid) {
    HANDLE list = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (list == INVALID_HANDLE_VALUE) {
        return "";
    }
    HandleOwner snapshot(list);
    std::vector<PROCESSENTRY32> entries;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(list, &entry); more; more = Process32Next(list, &entry)) {
        entries.push_back(entry);
    }
    for (const PROCESSENTRY32& child : entries) {
        if (child.th32ProcessID != pid) {
            continue;
        }
        for (const PROCESSENTRY32& parent : entries) {
            if (parent.th32ProcessID == child.th32ParentProcessID) {
                return parent.szExeFile;
            }
        }
    }
    return "";
}

struct ShortcutFacts {
    std::string target;
    std::string arguments;
    std::string workingFolder;
    std::string iconFile;
    int iconIndex = -1;
};

bool ReadShortcutFile(const std::string& path, ShortcutFacts* facts) {
    ComRef<IShellLinkA> link;
    ComRef<IPersistFile> file;
    WCHAR widePath[MAX_PATH];
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(link.out()))) ||
        FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.out()))) ||
        !MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, widePath, MAX_PATH) ||
        FAILED(file->Load(widePath, STGM_READ))) {
        return false;
    }
    char text[MAX_PATH] = "";
    link->GetPath(text, sizeof(text), nullptr, SLGP_RAWPATH);
    facts->target = text;
    link->GetArguments(text, sizeof(text));
    facts->arguments = text;
    link->GetWorkingDirectory(text, sizeof(text));
    facts->workingFolder = text;
    link->GetIconLocation(text, sizeof(text), &facts->iconIndex);
    facts->iconFile = text;
    return true;
}

// What a shortcut file holds, read through the shell's link object.
bool ReadShortcut(const std::string& path, ShortcutFacts* facts) {
    HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool read = ReadShortcutFile(path, facts);
    if (SUCCEEDED(apartment)) {
        CoUninitialize();
    }
    return read;
}

// A resident that the installing user's desktop cannot see, as one of
// another session: Tavrin.exe /HideUI started on a desktop of its own.
class ResidentElsewhere {
public:
    ~ResidentElsewhere() {
        if (m_process.get() && WaitForSingleObject(m_process.get(), 0) == WAIT_TIMEOUT) {
            TerminateProcess(m_process.get(), 1);
        }
    }
    // Starts it and waits until its settings window exists there.
    bool Start() {
        m_desktop.reset(CreateDesktopA(kOtherDesktop, nullptr, nullptr, 0, GENERIC_ALL, nullptr));
        if (!m_desktop) {
            return false;
        }
        std::string commandLine = "\"" + InstalledExe() + "\" /HideUI";
        std::string desktopName = kOtherDesktop;
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        startup.lpDesktop = &desktopName[0];
        PROCESS_INFORMATION started = {};
        if (!CreateProcessA(InstalledExe().c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0,
                            nullptr, ProgramFolder().c_str(), &startup, &started)) {
            return false;
        }
        CloseHandle(started.hThread);
        m_process.reset(started.hProcess);
        for (int i = 0; i < 300; ++i) {
            if (HasSettingsWindow()) {
                return true;
            }
            if (WaitForSingleObject(m_process.get(), 100) == WAIT_OBJECT_0) {
                return false;
            }
        }
        return false;
    }
    bool VisibleFromHere() const {
        return WaitForWindow(kTitle, 0, GetProcessId(m_process.get())) != nullptr;
    }
    HANDLE process() const { return m_process.get(); }

private:
    bool HasSettingsWindow() const {
        bool found = false;
        EnumDesktopWindows(
            m_desktop.get(),
            [](HWND window, LPARAM lParam) -> BOOL {
                if (GetPropA(window, kSettingsWindowProperty)) {
                    *reinterpret_cast<bool*>(lParam) = true;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }

    struct DesktopTraits {
        static void Release(HDESK desktop) { CloseDesktop(desktop); }
    };
    Owner<HDESK, DesktopTraits> m_desktop;
    HandleOwner m_process;
};

// Where the package's startup shortcut is: Windows Installer's Startup folder
// of a per-machine package, the common one; Wine 8's installer ignores
// ALLUSERS there and gives the user's.
std::string PackageStartupShortcut() {
    if (FileExists(StartupShortcut())) {
        return StartupShortcut();
    }
    char folder[MAX_PATH] = "";
    SHGetFolderPathA(nullptr, CSIDL_STARTUP, nullptr, SHGFP_TYPE_CURRENT, folder);
    return std::string(folder) + "\\Tavrin Panel.lnk";
}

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

    // msiexec ACTION PACKAGE /qn with a verbose log among the artefacts,
    // named after the test, which may run beside the others; returns its
    // exit code (~0u when it did not end).
    static DWORD RunInstaller(const char* action, const std::string& package,
                              const std::string& logName) {
        std::string log = std::string(TAVRIN_WIN_BINARY_DIR) + "\\artifacts\\msi-" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                          logName + ".log";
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
    // Asked of the desktop's shell, it runs with the shell's token, not the
    // installer's.
    EXPECT_EQ(lstrcmpiA(ParentImageName(GetProcessId(resident.process)).c_str(), "explorer.exe"), 0)
        << "not started through the desktop's shell";
}

// The package's own startup shortcut, as every user's logon starts it. A
// running copy that the program started after installation finds makes it
// end at once, so what is read is the package's file, not the program's.
TEST_F(InstallerTest, InstallCreatesStartupShortcutAndUninstallRemovesIt) {
    HandleOwner mutex(CreateMutexA(nullptr, FALSE, "Global\\Tavrin"));
    HandleOwner sessionMutex(CreateMutexA(nullptr, FALSE, "Local\\Tavrin"));
    HWND running = CreateWindowExA(0, "STATIC", kTitle, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
    ASSERT_TRUE(mutex && sessionMutex && running);
    SetPropA(running, kSettingsWindowProperty, reinterpret_cast<HANDLE>(1));

    ASSERT_EQ(RunInstaller("/i", TAVRIN_PACKAGE, "install-shortcut"), 0u);

    ShortcutFacts facts;
    std::string shortcut = PackageStartupShortcut();
    ASSERT_TRUE(ReadShortcut(shortcut, &facts)) << "no " << shortcut;
    EXPECT_EQ(lstrcmpiA(facts.target.c_str(), InstalledExe().c_str()), 0) << facts.target;
    EXPECT_EQ(facts.arguments, "/HideUI");
    // Windows Installer writes folders with their closing backslash.
    EXPECT_EQ(lstrcmpiA(facts.workingFolder.c_str(), (ProgramFolder() + "\\").c_str()), 0)
        << facts.workingFolder;
    EXPECT_TRUE(FileExists(facts.iconFile)) << "icon \"" << facts.iconFile << "\"";
    EXPECT_EQ(facts.iconIndex, 0);
    HICON icon = ExtractIconA(GetModuleHandleA(nullptr), facts.iconFile.c_str(), 0);
    EXPECT_TRUE(icon != nullptr && icon != reinterpret_cast<HICON>(1)) << "no icon in it";
    if (icon) {
        DestroyIcon(icon);
    }

    RemovePropA(running, kSettingsWindowProperty);
    DestroyWindow(running);
    mutex.reset();
    EXPECT_EQ(RunInstaller("/x", TAVRIN_PACKAGE, "uninstall-shortcut"), 0u);
    EXPECT_FALSE(FileExists(shortcut)) << "the startup shortcut is still there";
}

// A copy no window message reaches ends through the all-sessions stop event
// before its files are removed. Needs the resident's wait on the event.
TEST_F(InstallerTest, UninstallEndsCopyOfAnotherSessionThroughStopEvent) {
    ASSERT_EQ(RunInstaller("/i", TAVRIN_PACKAGE, "install"), 0u);
    Resident here;
    FindResident(here);
    ResidentElsewhere elsewhere;
    ASSERT_TRUE(elsewhere.Start()) << "Tavrin.exe did not start on another desktop";
    ASSERT_FALSE(elsewhere.VisibleFromHere());

    EXPECT_EQ(RunInstaller("/x", TAVRIN_PACKAGE, "uninstall-elsewhere"), 0u);

    EXPECT_EQ(WaitForSingleObject(elsewhere.process(), 0), WAIT_OBJECT_0)
        << "the uninstall finished while the other session's copy still ran";
    DWORD code = 99;
    GetExitCodeProcess(elsewhere.process(), &code);
    EXPECT_EQ(code, 0u) << "the other session's copy was not ended its own way";
    EXPECT_EQ(WaitForSingleObject(here.process, 0), WAIT_OBJECT_0);
    ExpectPackageFiles(false);
    HandleOwner stopEvent(OpenEventA(SYNCHRONIZE, FALSE, kStopEventName));
    if (stopEvent) {
        EXPECT_EQ(WaitForSingleObject(stopEvent.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
            << "the stop event was left set";
    }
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
    // Needs the resident's wait on the stop event.
    ResidentElsewhere oldElsewhere;
    ASSERT_TRUE(oldElsewhere.Start()) << "Tavrin.exe did not start on another desktop";
    ASSERT_TRUE(WriteIni(ConfigFile(), "AppData", "Setting", "2"));
    WriteJobFile();
    std::string config = ReadWholeFile(ConfigFile());

    ASSERT_EQ(RunInstaller("/i", TAVRIN_NEXT_PACKAGE, "upgrade"), 0u);

    EXPECT_EQ(WaitForSingleObject(old.process, 0), WAIT_OBJECT_0)
        << "the older version's program is still running";
    EXPECT_EQ(WaitForSingleObject(oldElsewhere.process(), 0), WAIT_OBJECT_0)
        << "the older version's copy in another session is still running";
    EXPECT_TRUE(FileExists(PackageStartupShortcut()));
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
