/*
 * Locates and prepares the shared settings folder, holds the process-wide settings state, and
 * reads and writes the settings record in config.ini. PrepareSettingsFolder fills the three file
 * paths in the state that Settings() returns. The reads and writes below take their files from
 * those paths, which stay empty until it has succeeded. LoadSettingsRecord fills the record and
 * WriteSettings writes it key by key. ReloadCustomJobSwitch ties both to the Enable value of the
 * custom job file and calls the registered notice once a changed value has been saved. Failures
 * leave a detail code through SetDetailCode, and callers supply the main code.
 */
#include "settings/settings.h"

#include "settings/folder_access.h"

#include <aclapi.h>
#include <shlobj.h>

#include <cstdio>

#include "texts/coded_message.h"
#include "models/model_types.h"

namespace {

// Detail codes of PrepareSettingsFolder: the step that failed. The caller
// shows them with its own main code. The job file's copy has five digits.
namespace folder_detail {
constexpr char kNoCommonData[] = "0001";
constexpr char kCommonDataTooLong[] = "0002";
constexpr char kOrlentexTooLong[] = "0003";
constexpr char kOrlentexNotCreated[] = "0004";
constexpr char kTavrinTooLong[] = "0005";
constexpr char kTavrinNotCreated[] = "0006";
constexpr char kJobFileCopy[] = "00011";
constexpr char kAccessNotGranted[] = "0008";
constexpr char kConfigCopy[] = "0009";
constexpr char kConfigAppend[] = "0010";
constexpr char kJobFileAppend[] = "0012";
constexpr char kCustomJobCopy[] = "0013";
constexpr char kCustomJobAppend[] = "0014";
}  // namespace folder_detail

// Detail codes of WriteSettings: the key that could not be written.
namespace write_detail {
constexpr char kVersion[] = "0001";
constexpr char kSetting[] = "0002";
constexpr char kApp[] = "0003";
constexpr char kTaskbar[] = "0004";
}  // namespace write_detail

// SaveSettings shows its own message.
constexpr char kSaveFailed[] = "0013";
constexpr char kSaveFailedDetail[] = "0004";

// ReloadCustomJobSwitch: its main code, and the detail its caller finds
// after a failure.
constexpr char kSwitchReloadFailed[] = "0015";
constexpr char kSwitchNotReloaded[] = "0001";

// GetInstallDir: the key, its value or the room for it is missing.
constexpr char kNoInstallDir[] = "0001";

// GetModuleDir: the program's own path cannot be read.
constexpr char kNoModulePath[] = "0000";

// Each name carries its own leading backslash. Appended in turn to the common application-data
// path, they give its Orlentex\Tavrin subfolder.
constexpr char kOrlentexFolder[] = "\\Orlentex";
constexpr char kTavrinFolder[] = "\\Tavrin";

// The one notice that ReloadCustomJobSwitch calls after saving a changed switch. Null means none
// is registered, and a new registration replaces the old one.
SwitchNotice g_switchNotice = nullptr;

// Any path that already has attributes counts as present, so an existing folder is not an error.
// CreateDirectoryA with no security descriptor gives a new folder default security, which
// GrantUsersAccess widens afterwards.
bool CreateFolderIfMissing(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    return CreateDirectoryA(path, nullptr) != FALSE;
}

// Always writes to the config file of the shared state. A failed write records detailCode, so the
// caller can tell which key stopped WriteSettings.
bool WriteKey(const char* section, const char* key, int value, const char* detailCode) {
    if (!WriteProfileInt(section, key, value, Settings().configFile)) {
        SetDetailCode(detailCode);
        return false;
    }
    return true;
}

// Enable under Common of the custom job file, or 0 when the file or key is missing. The value is
// cut to a WORD before it is compared with the cached switch.
WORD ReadEnableSwitch() {
    return static_cast<WORD>(ReadProfileInt("Common", "Enable", 0, Settings().customJobFile));
}

}  // namespace

// Only Setting comes from the file. App, Taskbar and Version are reset to fixed values, so the
// next WriteSettings overwrites whatever config.ini held for them.
void LoadSettingsRecord() {
    SettingsRecord& record = Settings().record;
    record.Setting =
        static_cast<WORD>(ReadProfileInt("AppData", "Setting", 1, Settings().configFile));
    record.App = 3;
    record.Taskbar = 1;
    record.Version = 0;
}

// A function-local static: one instance for the process, created on the first call, so every
// caller shares the same paths and record.
SettingsState& Settings() {
    static SettingsState state;
    return state;
}

UINT ReadProfileInt(const char* section, const char* key, int defaultValue, const char* file) {
    return GetPrivateProfileIntA(section, key, defaultValue, file);
}

bool WriteProfileInt(const char* section, const char* key, int value, const char* file) {
    // Sixteen bytes hold any 32-bit int as decimal text with its sign and terminator; -2147483648
    // needs twelve.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return WritePrivateProfileStringA(section, key, text, file) != FALSE;
}

// Each step that can fail sets its own detail code and returns at once. Paths filled before that
// step stay filled, and later ones keep what they held.
bool PrepareSettingsFolder() {
    SettingsState& state = Settings();
    char commonData[MAX_PATH] = "";
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT,
                                commonData))) {
        SetDetailCode(folder_detail::kNoCommonData);
        return false;
    }
    PathBuffer folder;
    if (!PathCopy(folder, commonData)) {
        SetDetailCode(folder_detail::kCommonDataTooLong);
        return false;
    }
    if (!PathAppend(folder, kOrlentexFolder)) {
        SetDetailCode(folder_detail::kOrlentexTooLong);
        return false;
    }
    if (!CreateFolderIfMissing(folder)) {
        SetDetailCode(folder_detail::kOrlentexNotCreated);
        return false;
    }
    if (!PathAppend(folder, kTavrinFolder)) {
        SetDetailCode(folder_detail::kTavrinTooLong);
        return false;
    }
    if (!CreateFolderIfMissing(folder)) {
        SetDetailCode(folder_detail::kTavrinNotCreated);
        return false;
    }
    // The job file path starts from the bare common data path rather than from folder. Its
    // subfolders and file name are appended last, after the other two paths are complete.
    if (!PathCopy(state.jobFile, commonData)) {
        SetDetailCode(folder_detail::kJobFileCopy);
        return false;
    }
    // Runs once the Tavrin folder exists but before the file paths are built. A grant that reports
    // failure therefore stops preparation with the config and custom job paths unset.
    if (!GrantUsersAccess(folder)) {
        SetDetailCode(folder_detail::kAccessNotGranted);
        return false;
    }
    if (!PathCopy(state.configFile, folder)) {
        SetDetailCode(folder_detail::kConfigCopy);
        return false;
    }
    if (!PathAppend(state.configFile, "\\config.ini")) {
        SetDetailCode(folder_detail::kConfigAppend);
        return false;
    }
    if (!PathCopy(state.customJobFile, folder)) {
        SetDetailCode(folder_detail::kCustomJobCopy);
        return false;
    }
    if (!PathAppend(state.customJobFile, "\\ScanButtonCstm.ini")) {
        SetDetailCode(folder_detail::kCustomJobAppend);
        return false;
    }
    // Two appends share one detail code. With commonData C:\ProgramData the result is
    // C:\ProgramData\Orlentex\Tavrin\ScanButton.ini.
    if (!PathAppend(state.jobFile, "\\Orlentex\\Tavrin") ||
        !PathAppend(state.jobFile, "\\ScanButton.ini")) {
        SetDetailCode(folder_detail::kJobFileAppend);
        return false;
    }
    return true;
}

bool GetModuleDir(char (&out)[kPathBytes]) {
    char path[kPathBytes] = "";
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    // A return equal to the buffer size means the path was cut to fit, so it is handled like a
    // failed call.
    if (length == 0 || length >= sizeof(path)) {
        SetDetailCode(kNoModulePath);
        return false;
    }
    if (!CutAfterLastBackslash(path)) {
        return false;
    }
    return PathCopy(out, path);
}

bool ReadSettings() {
    LoadSettingsRecord();
    return WriteSettings();
}

bool WriteSettings() {
    const SettingsRecord& record = Settings().record;
    // Version and Setting are written first. The || stops at the first failed write and leaves its
    // detail code, so the later keys are then not written.
    if (!WriteKey("IniFileVer", "Version", record.Version, write_detail::kVersion) ||
        !WriteKey("AppData", "Setting", record.Setting, write_detail::kSetting)) {
        return false;
    }
    // Models that pass the panel model test get AppR4 fixed at 2 in place of App with the record's
    // value. Either key's failure sets the App detail code.
    bool appKey = PassesPanelModelTest(CurrentModelType())
                      ? WriteKey("AppData", "AppR4", 2, write_detail::kApp)
                      : WriteKey("AppData", "App", record.App, write_detail::kApp);
    // Taskbar is written only when the App key succeeded.
    return appKey && WriteKey("AppData", "Taskbar", record.Taskbar, write_detail::kTaskbar);
}

bool SaveSettings() {
    // App is forced back to 3 before the write, so any other App value placed in the record is not
    // saved.
    Settings().record.App = 3;
    if (WriteSettings()) {
        return true;
    }
    ShowSystemError(kSaveFailed, kSaveFailedDetail);
    return false;
}

bool ReloadCustomJobSwitch() {
    // Set before anything else, so every detail code set below is reported under this operation's
    // main code.
    SetMainCode(kSwitchReloadFailed);
    WORD enable = ReadEnableSwitch();
    // An unchanged switch returns true without touching the config file or calling the notice.
    if (enable == Settings().customJobsEnabled) {
        return true;
    }
    // The cache is updated before the writes. If a write below fails, IsCustomJobSwitchChanged
    // already reports 0 for this value.
    Settings().customJobsEnabled = enable;
    // The record is written twice: by WriteSettings here and by SaveSettings below. SaveSettings
    // first sets App to 3 again.
    LoadSettingsRecord();
    if (!WriteSettings()) {
        // The message carries the key that was not written; what is left for
        // the caller afterwards is this operation's own failure.
        ShowSystemError(kSwitchReloadFailed);
        SetDetailCode(kSwitchNotReloaded);
        return false;
    }
    // SaveSettings shows its own message on failure, so nothing more is reported here and the
    // notice is not called.
    if (!SaveSettings()) {
        return false;
    }
    if (g_switchNotice) {
        g_switchNotice();
    }
    return true;
}

void SetCustomJobSwitchNotice(SwitchNotice notice) {
    g_switchNotice = notice;
}

// Compares without updating the cache, so it can be polled. Only ReloadCustomJobSwitch stores a
// new value.
int IsCustomJobSwitchChanged() {
    return ReadEnableSwitch() != Settings().customJobsEnabled ? 1 : 0;
}

bool GetInstallDir(const char* keyPath, char (&out)[kPathBytes]) {
    HKEY opened = nullptr;
    // Opened read-only. A key that cannot be opened gives the same detail code as a missing value.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &opened) != ERROR_SUCCESS) {
        SetDetailCode(kNoInstallDir);
        return false;
    }
    RegKey key(opened);
    // One byte larger than the size passed to RegQueryValueExA. A value that fills all kPathBytes
    // bytes without a terminator can still be ended at value[kPathBytes].
    char value[kPathBytes + 1] = "";
    DWORD size = kPathBytes;
    DWORD type = 0;
    LONG result = RegQueryValueExA(key.get(), "InstallDir", nullptr, &type,
                                   reinterpret_cast<BYTE*>(value), &size);
    // The key is closed as soon as the value is read; what follows works on the local copy.
    key.reset();
    // A value longer than the buffer makes the query fail rather than be cut. Only string types
    // are accepted.
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        SetDetailCode(kNoInstallDir);
        return false;
    }
    // Whatever was stored, the text ends inside the buffer.
    value[size < kPathBytes ? size : kPathBytes] = '\0';
    // With a returned size of 20, the terminator went to value[20]. A failed PathCopy gives the
    // same detail code as a missing value.
    if (!PathCopy(out, value)) {
        SetDetailCode(kNoInstallDir);
        return false;
    }
    return true;
}
