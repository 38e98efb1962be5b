#include "settings/settings.h"

#include "settings/folder_access.h"

#include <aclapi.h>
#include <shlobj.h>

#include <cstdio>

#include "texts/coded_message.h"
#include "texts/language.h"
#include "models/model_types.h"

namespace {

constexpr char kOrlentexFolder[] = "\\Orlentex";
constexpr char kTavrinFolder[] = "\\Tavrin";

SwitchNotice g_switchNotice = nullptr;

bool CreateFolderIfMissing(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    return CreateDirectoryA(path, nullptr) != FALSE;
}

bool WriteKey(const char* section, const char* key, int value, const char* detailCode) {
    if (!WriteProfileInt(section, key, value, Settings().configFile)) {
        SetDetailCode(detailCode);
        return false;
    }
    return true;
}

WORD ReadEnableSwitch() {
    return static_cast<WORD>(ReadProfileInt("Common", "Enable", 0, Settings().customJobFile));
}

}  // namespace

void LoadSettingsRecord() {
    SettingsRecord& record = Settings().record;
    record.Setting =
        static_cast<WORD>(ReadProfileInt("AppData", "Setting", 1, Settings().configFile));
    record.App = 3;
    record.Taskbar = 1;
    record.Version = 0;
}

SettingsState& Settings() {
    static SettingsState state;
    return state;
}

UINT ReadProfileInt(const char* section, const char* key, int defaultValue, const char* file) {
    return GetPrivateProfileIntA(section, key, defaultValue, file);
}

bool WriteProfileInt(const char* section, const char* key, int value, const char* file) {
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return WritePrivateProfileStringA(section, key, text, file) != FALSE;
}

bool PrepareSettingsFolder() {
    SettingsState& state = Settings();
    char commonData[MAX_PATH] = "";
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT,
                                commonData))) {
        SetDetailCode("0001");
        return false;
    }
    PathBuffer folder;
    if (!PathCopy(folder, commonData)) {
        SetDetailCode("0002");
        return false;
    }
    if (!PathAppend(folder, kOrlentexFolder)) {
        SetDetailCode("0003");
        return false;
    }
    if (!CreateFolderIfMissing(folder)) {
        SetDetailCode("0004");
        return false;
    }
    if (!PathAppend(folder, kTavrinFolder)) {
        SetDetailCode("0005");
        return false;
    }
    if (!CreateFolderIfMissing(folder)) {
        SetDetailCode("0006");
        return false;
    }
    if (!PathCopy(state.jobFile, commonData)) {
        SetDetailCode("00011");
        return false;
    }
    if (!GrantUsersAccess(folder)) {
        SetDetailCode("0008");
        return false;
    }
    if (!PathCopy(state.configFile, folder)) {
        SetDetailCode("0009");
        return false;
    }
    if (!PathAppend(state.configFile, "\\config.ini")) {
        SetDetailCode("0010");
        return false;
    }
    if (!PathCopy(state.customJobFile, folder)) {
        SetDetailCode("0013");
        return false;
    }
    if (!PathAppend(state.customJobFile, "\\ScanButtonCstm.ini")) {
        SetDetailCode("0014");
        return false;
    }
    if (!PathAppend(state.jobFile, "\\Orlentex\\Tavrin") ||
        !PathAppend(state.jobFile, "\\ScanButton.ini")) {
        SetDetailCode("0012");
        return false;
    }
    return true;
}

bool GetModuleDir(char (&out)[kPathBytes]) {
    char path[kPathBytes] = "";
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    if (length == 0 || length >= sizeof(path)) {
        SetDetailCode("0000");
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
    if (!WriteKey("IniFileVer", "Version", record.Version, "0001") ||
        !WriteKey("AppData", "Setting", record.Setting, "0002")) {
        return false;
    }
    bool appKey = PassesPanelModelTest(CurrentModelType())
                      ? WriteKey("AppData", "AppR4", 2, "0003")
                      : WriteKey("AppData", "App", record.App, "0003");
    return appKey && WriteKey("AppData", "Taskbar", record.Taskbar, "0004");
}

bool SaveSettings() {
    Settings().record.App = 3;
    if (WriteSettings()) {
        return true;
    }
    SetDetailCode("0004");
    ShowSystemError("0013");
    return false;
}

bool ReloadCustomJobSwitch() {
    SetMainCode("0015");
    WORD enable = ReadEnableSwitch();
    if (enable == Settings().customJobsEnabled) {
        return true;
    }
    Settings().customJobsEnabled = enable;
    LoadSettingsRecord();
    if (!WriteSettings()) {
        ShowCodedMessage(GetLangText("Errortitle").c_str(), GetLangText("SystemError").c_str(),
                         MB_OK | MB_ICONINFORMATION, "SystemError");
        SetDetailCode("0001");
        return false;
    }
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

int IsCustomJobSwitchChanged() {
    return ReadEnableSwitch() != Settings().customJobsEnabled ? 1 : 0;
}

bool GetInstallDir(const char* keyPath, char (&out)[kPathBytes]) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &opened) != ERROR_SUCCESS) {
        SetDetailCode("0001");
        return false;
    }
    RegKey key(opened);
    char value[kPathBytes + 1] = "";
    DWORD size = kPathBytes;
    DWORD type = 0;
    LONG result = RegQueryValueExA(key.get(), "InstallDir", nullptr, &type,
                                   reinterpret_cast<BYTE*>(value), &size);
    key.reset();
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        SetDetailCode("0001");
        return false;
    }
    // Whatever was stored, the text ends inside the buffer.
    value[size < kPathBytes ? size : kPathBytes] = '\0';
    if (!PathCopy(out, value)) {
        SetDetailCode("0001");
        return false;
    }
    return true;
}
