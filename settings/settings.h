#pragma once
// The shared settings folder, its three files, and the settings record.

#include <windows.h>

#include "frame/fixed_path.h"

// Button modes stored in Setting.
enum ButtonMode : WORD { kOnePush = 1, kTouchFree = 2, kNotUsed = 3 };

struct SettingsRecord {
    WORD Version = 0;
    WORD Setting = 0;  // button mode; other values are kept as they are
    WORD App = 0;
    WORD Taskbar = 0;
};

struct SettingsState {
    PathBuffer configFile = "";
    PathBuffer jobFile = "";
    PathBuffer customJobFile = "";
    SettingsRecord record;
    int customJobsEnabled = 0;  // the last Enable read from the custom job file
};

SettingsState& Settings();

// Creates "\Orlentex\Tavrin" below the common application-data folder, opens
// it to every user and fills the three file paths. On failure the detail code
// names the step.
bool PrepareSettingsFolder();

// Writes the executable's folder, with its trailing backslash, into out.
bool GetModuleDir(char (&out)[kPathBytes]);

// Setting from the config file (default 1, kept as written), App 3,
// Taskbar 1, Version 0; writes nothing.
void LoadSettingsRecord();
// LoadSettingsRecord, then WriteSettings.
bool ReadSettings();
// The whole record; on failure the detail code names the key ("0001" to "0004").
bool WriteSettings();
// App = 3, WriteSettings; shows its own message (main code "0013") on failure.
bool SaveSettings();

// Re-reads Enable of the custom job file; when it changed, rewrites the
// settings and, once they are saved, calls the switch notice.
bool ReloadCustomJobSwitch();
// Called after a changed custom job switch has been saved: the settings
// window sets one while it exists, to reload its texts. Null sets none.
using SwitchNotice = void (*)();
void SetCustomJobSwitchNotice(SwitchNotice notice);
// 1 when Enable in the custom job file differs from the cached value.
int IsCustomJobSwitchChanged();

// Value InstallDir of keyPath below HKEY_LOCAL_MACHINE; detail "0001" on failure.
bool GetInstallDir(const char* keyPath, char (&out)[kPathBytes]);

// Integer value of a profile key (default when missing or not a number).
UINT ReadProfileInt(const char* section, const char* key, int defaultValue, const char* file);
// Writes value as decimal text; false when the write failed.
bool WriteProfileInt(const char* section, const char* key, int value, const char* file);
