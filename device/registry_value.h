#pragma once
// Reading the still-image entries of the registry: opening keys into their
// owner, and string values that are always terminated by us before anyone compares, copies or
// converts them, whatever was stored.

#include <windows.h>

#include <cstdint>

#include "frame/owners.h"

// The still-image device class below the class root, where each device has
// its subkey (DeviceID, DriverDesc, SubClass, CreateFileName, DeviceData,
// Events).
constexpr char kClassRoot[] = "SYSTEM\\CurrentControlSet\\Control\\Class";
constexpr char kStillImageClassKey[] =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";

// The longest string value the program reads.
constexpr DWORD kMaxRegStringBytes = 1024;

// Opens path below parent into key; on failure key is left empty.
inline bool OpenRegKey(RegKey& key, HKEY parent, const char* path, REGSAM access) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(parent, path, 0, access, &opened) != ERROR_SUCCESS) {
        key.reset();
        return false;
    }
    key.reset(opened);
    return true;
}

// Reads a value of at most `capacity` bytes (kMaxRegStringBytes at most) into
// out as a terminated string. A value stored without its terminator gets one;
// one that does not fit `capacity` bytes with its terminator fails, as a
// longer one does. out is left untouched on failure.
bool ReadRegString(HKEY key, const char* name, char* out, DWORD capacity);

// Reads up to 4 bytes of a value into a number that starts as 0.
bool ReadRegNumber(HKEY key, const char* name, uint32_t* value);
