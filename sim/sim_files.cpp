/*
 * Finds the emulator's folder and creates it along with any missing parents, and gives whole-file
 * reads, rename-based replacing writes, appends and deletions inside it. Kernel objects are named
 * from a hash of the lower-cased folder path, so processes that spell one folder in different
 * cases share the same objects. Each named mutex is opened once per process and cached, so
 * NamedMutexHold only waits on it and releases it. Hex, FNV-1a and code-page helpers sit
 * alongside.
 */
#include "sim/sim_files.h"

#include <shlobj.h>

#include <cstdio>
#include <map>

namespace sim {

namespace {

constexpr char kFolderVariable[] = "TAVRIN_SIM_DIR";
// The leading backslash is there because it is appended directly to the shell's folder path.
constexpr char kFolderName[] = "\\TavrinSim";

bool CommonDataFolder(std::string* folder) {
    char path[MAX_PATH] = {};
    // CSIDL_FLAG_CREATE has the shell create the common folder if missing; the TavrinSim folder
    // below it is created later by EnsureFolder.
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                SHGFP_TYPE_CURRENT, path))) {
        return false;
    }
    *folder = std::string(path) + kFolderName;
    return true;
}

}  // namespace

bool PrefixFolder(std::string* folder) {
    return CommonDataFolder(folder) && EnsureFolder(*folder);
}

bool SimFolder(std::string* folder) {
    char value[MAX_PATH] = {};
    DWORD length = GetEnvironmentVariableA(kFolderVariable, value, sizeof(value));
    // A zero length means unset or empty, and a length of at least the buffer size is the size a
    // longer value would need; both fall back to the common folder instead of using a cut-off
    // path.
    if (length > 0 && length < sizeof(value)) {
        *folder = value;
        // Trailing backslashes are stripped so "C:\sim\" and "C:\sim" give one object name and
        // joined paths get a single separator; size > 3 keeps a root like "C:\" whole.
        while (folder->size() > 3 && folder->back() == '\\') {
            folder->pop_back();
        }
    } else if (!CommonDataFolder(folder)) {
        return false;
    }
    return EnsureFolder(*folder);
}

std::string SharedObjectName(const std::string& folder, const char* kind) {
    // Folder names are case-insensitive: one folder, one set of objects.
    std::string lower = folder;
    if (!lower.empty()) {
        CharLowerBuffA(&lower[0], static_cast<DWORD>(lower.size()));
    }
    char name[96];
    snprintf(name, sizeof(name), "TavrinSim.%08lx.%s",
             static_cast<unsigned long>(Fingerprint(lower.data(), lower.size())), kind);
    return name;
}

bool EnsureFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    size_t slash = path.find_last_of('\\');
    // Parents are created first; slash > 2 stops at a drive root. For "C:\a\b" the slash at index
    // 4 recurses into "C:\a", whose slash at index 2 ends it, so "C:\a" and then "C:\a\b" are
    // created.
    if (slash != std::string::npos && slash > 2 && !EnsureFolder(path.substr(0, slash))) {
        return false;
    }
    // Another process may create the folder between the check and the create; that still counts as
    // success.
    return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool ReadWholeFile(const std::string& path, Bytes* data) {
    HandleOwner file(CreateFileA(path.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER size;
    // Sizes above 0x10000000 bytes (256 MiB) are refused, which also keeps the length within the
    // DWORD passed to ReadFile.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x10000000) {
        return false;
    }
    data->assign(static_cast<size_t>(size.QuadPart), 0);
    DWORD read = 0;
    // An empty file skips ReadFile and returns true with empty data.
    if (!data->empty() &&
        (!ReadFile(file.get(), data->data(), static_cast<DWORD>(data->size()), &read, nullptr) ||
         read != data->size())) {
        return false;
    }
    return true;
}

bool ReadTextFile(const std::string& path, std::string* text) {
    Bytes data;
    if (!ReadWholeFile(path, &data)) {
        return false;
    }
    text->assign(data.begin(), data.end());
    return true;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
    char suffix[32];
    // The per-process suffix (path + ".1234.tmp") keeps two processes writing one path off each
    // other's temporary file.
    snprintf(suffix, sizeof(suffix), ".%lu.tmp", GetCurrentProcessId());
    std::string temporary = path + suffix;
    {
        HandleOwner file(CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.get() == INVALID_HANDLE_VALUE) {
            return false;
        }
        DWORD written = 0;
        if (size > 0 &&
            (!WriteFile(file.get(), data, static_cast<DWORD>(size), &written, nullptr) ||
             written != size)) {
            // The handle is closed first, for the same reason, so DeleteFileA can remove the
            // temporary file.
            file.Reset();
            DeleteFileA(temporary.c_str());
            return false;
        }
    }
    if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}

bool WriteTextFile(const std::string& path, const std::string& text) {
    return WriteWholeFile(path, text.data(), text.size());
}

bool AppendTextFile(const std::string& path, const std::string& text) {
    // FILE_APPEND_DATA puts each write at the current end of the file, and OPEN_ALWAYS creates a
    // missing file.
    HandleOwner file(CreateFileA(path.c_str(), FILE_APPEND_DATA,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    return WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

bool RemoveFile(const std::string& path) {
    // A file that was already missing also counts as removed.
    return DeleteFileA(path.c_str()) || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

void RemoveFilesIn(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        // Subfolders, and the "." and ".." entries, are skipped.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            DeleteFileA((folder + "\\" + found.cFileName).c_str());
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

namespace {

// The named mutexes this process opened, by name: each is opened once and
// kept, as every call into the emulator takes one.
HANDLE OpenedMutex(const std::string& name) {
    static SRWLOCK lock = SRWLOCK_INIT;
    // The map is allocated and never freed, so it is never destroyed and stays usable during
    // static destruction.
    static std::map<std::string, HANDLE>& opened = *new std::map<std::string, HANDLE>();
    AcquireSRWLockExclusive(&lock);
    HANDLE mutex = nullptr;
    auto found = opened.find(name);
    if (found != opened.end()) {
        mutex = found->second;
    } else {
        // FALSE means the mutex is not owned on creation; one name gives every process the same
        // kernel object.
        mutex = CreateMutexA(nullptr, FALSE, name.c_str());
        // A failed open is not cached, so a later call tries again.
        if (mutex) {
            opened.emplace(name, mutex);
        }
    }
    ReleaseSRWLockExclusive(&lock);
    return mutex;
}

}  // namespace

NamedMutexHold::NamedMutexHold(const std::string& name) {
    mutex_ = OpenedMutex(name);
    if (!mutex_) {
        return;
    }
    DWORD wait = WaitForSingleObject(mutex_, INFINITE);
    // WAIT_ABANDONED also grants ownership.
    held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
}

NamedMutexHold::~NamedMutexHold() {
    // The handle is not closed here, because the map in OpenedMutex keeps it for reuse.
    if (held_) {
        ReleaseMutex(mutex_);
    }
}

std::string ToHex(const uint8_t* data, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // The high nibble comes first: 0xA5 gives "a5".
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 0x0F];
    }
    return text;
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

bool FromHex(const std::string& text, Bytes* bytes) {
    // An odd length returns before the output is cleared; a bad digit further on leaves the bytes
    // decoded so far in it.
    if (text.size() % 2 != 0) {
        return false;
    }
    bytes->clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = HexDigit(text[i]);
        int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes->push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return true;
}

uint32_t Fingerprint(const void* data, size_t size) {
    // FNV-1a offset basis and prime: each byte is XORed in and then multiplied, wrapping modulo
    // 2^32.
    uint32_t hash = 2166136261u;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 16777619u;
    }
    return hash;
}

std::wstring Widen(const std::string& text) {
    // Empty text returns early, because the conversion call reports failure for a zero length.
    if (text.empty()) {
        return std::wstring();
    }
    int units =
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], units);
    return wide;
}

std::string Narrow(const std::wstring& text) {
    if (text.empty()) {
        return std::string();
    }
    int bytes = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &narrow[0], bytes,
                        nullptr, nullptr);
    return narrow;
}

}  // namespace sim
