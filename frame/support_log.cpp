#include "frame/support_log.h"

#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "frame/fixed_path.h"
#include "frame/owners.h"

namespace {

constexpr char kSupportFolder[] = "\\Orlentex\\Tavrin";
constexpr char kLogExtension[] = ".log";
constexpr char kOldLogExtension[] = ".1.log";
// Taken around each append and by the process that renames a full log, so
// that lines never overwrite each other where appends are not atomic between
// processes (Wine, network folders) and two processes that both find the log
// full rename it once. A writer that cannot have it in time writes anyway.
// Every Tavrin process of every version takes it by this name: it must not
// change.
constexpr char kLogMutex[] = "Global\\TavrinLog";
constexpr DWORD kLogMutexWaitMs = 100;
constexpr DWORD kRetryAfterFailureMs = 60000;
constexpr int kLineBytes = 2048;

// Any thread may write a line (the crash handler runs on the thread that
// faulted): the path is named once, and the failure mark is atomic.
struct LogState {
    LogState() {
        PathBuffer folder;
        if (!GetSupportFolder(folder, sizeof(folder)) || !PathCopy(path, folder) ||
            !PathAppend(path, "\\") || !PathAppend(path, kLogFileName)) {
            path[0] = '\0';
        }
    }
    PathBuffer path = "";
    std::atomic<ULONGLONG> failedAt{0};  // 0 while the last write succeeded
};

LogState& TheLog() {
    static LogState state;
    return state;
}

// path with ".log" replaced by ".1.log"; false when path does not end so or
// the result does not fit.
bool OldLogPath(const char* path, PathBuffer& old) {
    std::size_t length = std::strlen(path);
    std::size_t extension = sizeof(kLogExtension) - 1;
    if (length < extension || _stricmp(path + length - extension, kLogExtension) != 0 ||
        !PathCopy(old, path)) {
        return false;
    }
    old[length - extension] = '\0';
    return PathAppend(old, kOldLogExtension);
}

long long FileSize(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
        return 0;
    }
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Renames a full log to the old log's name, once for all processes that found
// it full. A process that cannot take the lock in time leaves it to the next.
void RollOver(const char* path) {
    PathBuffer old;
    if (!OldLogPath(path, old)) {
        return;
    }
    HandleOwner mutex(CreateMutexA(nullptr, FALSE, kLogMutex));
    if (!mutex) {
        return;
    }
    DWORD waited = WaitForSingleObject(mutex.get(), kLogMutexWaitMs);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        return;
    }
    if (FileSize(path) >= kLogRollOverBytes) {
        MoveFileExA(path, old, MOVEFILE_REPLACE_EXISTING);
    }
    ReleaseMutex(mutex.get());
}

// Control characters (a line break in a path or parameters) would start a
// line that is not one of ours.
void BlankControls(char* text) {
    for (char* p = text; *p; ++p) {
        if (static_cast<unsigned char>(*p) < ' ') {
            *p = ' ';
        }
    }
}

// One append; a log found full is rolled over first, once.
bool Append(const char* path, const char* line, bool mayRollOver) {
    // Append access alone makes every write land at the end of the file as
    // one piece, whoever else writes; the others' sharing lets a full log be
    // renamed while it is open.
    HANDLE opened = CreateFileA(path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return false;
    }
    HandleOwner file(opened);
    LARGE_INTEGER size = {};
    if (mayRollOver && GetFileSizeEx(file.get(), &size) && size.QuadPart >= kLogRollOverBytes) {
        file.reset();
        RollOver(path);
        return Append(path, line, false);
    }
    DWORD length = static_cast<DWORD>(std::strlen(line));
    DWORD written = 0;
    return WriteFile(file.get(), line, length, &written, nullptr) && written == length;
}

}  // namespace

bool GetSupportFolder(char* out, std::size_t outBytes) {
    char commonData[MAX_PATH] = "";
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT,
                                commonData))) {
        return false;
    }
    PathBuffer folder;
    if (!PathCopy(folder, commonData) || !PathAppend(folder, kSupportFolder)) {
        return false;
    }
    return PathCopy(out, outBytes, folder);
}

bool AppendLogLine(const char* path, const char* line) {
    HandleOwner mutex(CreateMutexA(nullptr, FALSE, kLogMutex));
    DWORD waited = mutex ? WaitForSingleObject(mutex.get(), kLogMutexWaitMs) : WAIT_FAILED;
    bool held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    bool written = Append(path, line, true);
    if (held) {
        ReleaseMutex(mutex.get());
    }
    return written;
}

void LogLine(const char* format, ...) {
    LogState& log = TheLog();
    ULONGLONG failedAt = log.failedAt;
    if (!log.path[0] || (failedAt != 0 && GetTickCount64() - failedAt < kRetryAfterFailureMs)) {
        return;
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    char line[kLineBytes];
    int prefix = std::snprintf(line, sizeof(line), "%04u-%02u-%02u %02u:%02u:%02u.%03u [%lu] ",
                               now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                               now.wMilliseconds, GetCurrentProcessId());
    // Room is kept for the line end; a longer text is cut, never split.
    constexpr int kEnd = 2;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line + prefix, sizeof(line) - prefix - kEnd, format, arguments);
    va_end(arguments);
    BlankControls(line);
    std::strcat(line, "\r\n");
    log.failedAt = AppendLogLine(log.path, line) ? 0 : GetTickCount64();
}
