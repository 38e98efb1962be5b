#include "device/launch_info.h"

#include <windows.h>

#include <sti.h>

#include <cstdio>
#include <cstring>

#include "device/backend_state.h"
#include "device/event_lookup.h"
#include "device/registry_value.h"

namespace {

constexpr DWORD kSubkeyNameBytes = 256;
constexpr DWORD kPathBytes = 260;
constexpr char kStillImageSubClass[] = "StillImage";

void WriteError(char* buffer) {
    memcpy(buffer, kLaunchInfoError, sizeof(kLaunchInfoError));
}

// A later subkey with the launching DeviceID counts only when it is a
// still-image device that has a file to open.
bool IsStillImageDevice(HKEY device) {
    char subClass[kLaunchInfoBytes];
    char fileName[kPathBytes];
    return ReadRegString(device, "SubClass", subClass, sizeof(subClass)) &&
           strcmp(subClass, kStillImageSubClass) == 0 &&
           ReadRegString(device, "CreateFileName", fileName, sizeof(fileName)) &&
           fileName[0] != '\0';
}

// Searches the class subkeys; the buffer keeps the description of the last
// subkey accepted. The number of subkeys accepted.
int SearchClassSubkeys(HKEY classKey, const char* deviceName, char* buffer) {
    int accepted = 0;
    for (DWORD index = 0;; ++index) {
        char name[kSubkeyNameBytes];
        DWORD nameBytes = sizeof(name);
        LONG found =
            RegEnumKeyExA(classKey, index, name, &nameBytes, nullptr, nullptr, nullptr, nullptr);
        if (found == ERROR_NO_MORE_ITEMS) {
            return accepted;
        }
        RegKey device;
        if (found != ERROR_SUCCESS || !OpenRegKey(device, classKey, name, KEY_QUERY_VALUE)) {
            continue;
        }
        char deviceId[kLaunchInfoBytes];
        if (!ReadRegString(device.get(), "DeviceID", deviceId, sizeof(deviceId)) ||
            strcmp(deviceId, deviceName) != 0) {
            continue;
        }
        if (accepted > 0 && !IsStillImageDevice(device.get())) {
            continue;
        }
        if (ReadRegString(device.get(), "DriverDesc", buffer, kLaunchInfoBytes)) {
            ++accepted;
        }
    }
}

}  // namespace

bool FindDriverDescription(const char* deviceName, char* buffer) {
    RegKey classKey;
    if (!OpenRegKey(classKey, HKEY_LOCAL_MACHINE, kStillImageClassKey, KEY_ENUMERATE_SUB_KEYS)) {
        WriteError(buffer);
        return false;
    }
    int accepted = SearchClassSubkeys(classKey.get(), deviceName, buffer);
    classKey.reset();
    if (accepted > 0) {
        return true;
    }
    // The internal name has the form of a path below the class root.
    char path[kPathBytes];
    int length = snprintf(path, sizeof(path), "%s\\%s", kClassRoot, deviceName);
    RegKey device;
    if (length < 0 || length >= static_cast<int>(sizeof(path)) ||
        !OpenRegKey(device, HKEY_LOCAL_MACHINE, path, KEY_READ) ||
        !ReadRegString(device.get(), "DriverDesc", buffer, kLaunchInfoBytes)) {
        WriteError(buffer);
        return false;
    }
    return true;
}

EventNumber BackendLaunchInfo(char* buffer) {
    BackendState& backend = Backend();
    // One unit more than the service fills, so that both names end.
    WCHAR deviceName[STI_MAX_INTERNAL_NAME_LENGTH + 1] = {};
    WCHAR eventName[STI_MAX_INTERNAL_NAME_LENGTH + 1] = {};
    if (!backend.instance ||
        backend.instance->GetSTILaunchInformation(deviceName, nullptr, eventName) != S_OK) {
        WriteError(buffer);
        return kEventNone;
    }
    EventNumber number = EventNumberOfLaunchName(eventName);
    if (number == kEventNone) {
        // The description search below may still replace it.
        WriteError(buffer);
    }
    char ansiName[kLaunchInfoBytes];
    if (WideCharToMultiByte(CP_ACP, 0, deviceName, -1, ansiName, sizeof(ansiName), nullptr,
                            nullptr) == 0) {
        WriteError(buffer);
        return number;
    }
    FindDriverDescription(ansiName, buffer);
    return number;
}
