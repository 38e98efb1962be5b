#include "device/launch_list.h"

#include <cstdio>

#include "device/event_lookup.h"
#include "device/launch_events.h"
#include "device/registry_value.h"

namespace {

constexpr int kDeviceKeyBytes = 128;
constexpr int kEventKeyBytes = 64;
constexpr char kLegacyClassRoot[] = "System\\CurrentControlSet\\Services\\Class";

// Windows 9x, Me and NT 4 keep the device classes below the services.
const char* ClassRootOfSystem() {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (GetVersionExA(&version) &&
        (version.dwPlatformId != VER_PLATFORM_WIN32_NT || version.dwMajorVersion < 5)) {
        return kLegacyClassRoot;
    }
    return kClassRoot;
}

}  // namespace

bool LookUpLaunchList(const wchar_t* deviceName, EventNumber number, wchar_t* list) {
    list[0] = L'\0';
    const char* eventKeyName = EventKeyNameOf(number);
    if (!eventKeyName) {
        return true;
    }
    char deviceKeyName[kDeviceKeyBytes];
    RegKey root;
    RegKey device;
    if (!OpenRegKey(root, HKEY_LOCAL_MACHINE, ClassRootOfSystem(), KEY_READ) ||
        WideCharToMultiByte(CP_ACP, 0, deviceName, -1, deviceKeyName, sizeof(deviceKeyName),
                            nullptr, nullptr) == 0 ||
        !OpenRegKey(device, root.get(), deviceKeyName, KEY_READ)) {
        return false;
    }
    RegKey data;
    if (!OpenRegKey(data, device.get(), "DeviceData", KEY_READ)) {
        return false;
    }
    uint32_t disabled = 0;
    ReadRegNumber(data.get(), "DisableNotifications", &disabled);
    data.reset();
    if (disabled != 0) {
        return true;
    }
    char eventKey[kEventKeyBytes];
    snprintf(eventKey, sizeof(eventKey), "%s\\%s", kEventsKey, eventKeyName);
    RegKey event;
    char applications[kMaxRegStringBytes];
    if (!OpenRegKey(event, device.get(), eventKey, KEY_READ) ||
        !ReadRegString(event.get(), "LaunchApplications", applications, sizeof(applications))) {
        return false;
    }
    if (MultiByteToWideChar(CP_ACP, 0, applications, -1, list, kLaunchListUnits) == 0) {
        list[0] = L'\0';
        return false;
    }
    return true;
}
