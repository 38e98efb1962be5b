#pragma once
// The emulator's files and the locks around them. Every process that uses the
// emulator (the program with sti.dll, tests through the control library,
// simctl) works on the same files in one folder, always under one named mutex,
// so a scanner is one scanner however many processes talk to it.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

using Bytes = std::vector<uint8_t>;

// The emulator's folder: %TAVRIN_SIM_DIR% when set, else "TavrinSim" below the
// common application-data folder. Created when missing; false when neither
// can be had.
bool SimFolder(std::string* folder);
// The folder that holds the prefix-wide bookkeeping (the registry entries the
// emulator wrote): always "TavrinSim" below the common application-data
// folder, whatever %TAVRIN_SIM_DIR% says, since the registry is prefix-wide.
bool PrefixFolder(std::string* folder);

// Name of a kernel object shared by every process that uses the same folder.
std::string SharedObjectName(const std::string& folder, const char* kind);

bool EnsureFolder(const std::string& path);
// The whole file; false when it is missing or unreadable.
bool ReadWholeFile(const std::string& path, Bytes* data);
bool ReadTextFile(const std::string& path, std::string* text);
// Writes through a temporary file that replaces the old one, so a reader never
// sees half a file.
bool WriteWholeFile(const std::string& path, const void* data, size_t size);
bool WriteTextFile(const std::string& path, const std::string& text);
bool AppendTextFile(const std::string& path, const std::string& text);
// Deletes the file; true when it is gone afterwards.
bool RemoveFile(const std::string& path);
// Deletes the files directly inside a folder (not the folder itself).
void RemoveFilesIn(const std::string& folder);

// Holds a named mutex for its lifetime (the mutex itself stays open for the
// process). An abandoned mutex (a process died holding it) counts as taken:
// the files are rewritten whole, never half.
class NamedMutexHold {
public:
    explicit NamedMutexHold(const std::string& name);
    ~NamedMutexHold();
    NamedMutexHold(const NamedMutexHold&) = delete;
    NamedMutexHold& operator=(const NamedMutexHold&) = delete;
    bool held() const { return held_; }

private:
    HANDLE mutex_ = nullptr;
    bool held_ = false;
};

// Closes a kernel handle at scope exit.
class HandleOwner {
public:
    explicit HandleOwner(HANDLE handle = nullptr) : handle_(handle) {}
    ~HandleOwner() { Reset(); }
    HandleOwner(const HandleOwner&) = delete;
    HandleOwner& operator=(const HandleOwner&) = delete;
    HandleOwner(HandleOwner&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    HandleOwner& operator=(HandleOwner&& other) noexcept {
        if (this != &other) {
            Reset(other.handle_);
            other.handle_ = nullptr;
        }
        return *this;
    }
    HANDLE get() const { return handle_; }
    void Reset(HANDLE handle = nullptr) {
        if (handle_ && handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
        handle_ = handle;
    }

private:
    HANDLE handle_;
};

// Lower-case hexadecimal text of bytes, and back; FromHex accepts upper case,
// and false means odd length or a non-hex character.
std::string ToHex(const uint8_t* data, size_t size);
bool FromHex(const std::string& text, Bytes* bytes);

// 32-bit FNV-1a, for short fingerprints in file names and bookkeeping.
uint32_t Fingerprint(const void* data, size_t size);

// UTF-16 and ANSI conversions in the system code page.
std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

}  // namespace sim
