#include "frame/crash_dump.h"

#include <windows.h>
#include <dbghelp.h>

#include <cstdio>
#include <cstring>

#include "frame/fixed_path.h"
#include "frame/owners.h"
#include "frame/support_log.h"
#include "frame/system_library.h"

namespace {

constexpr char kDumpPattern[] = "\\*.dmp";
constexpr int kMostDumpsSeen = 64;

using WriteDumpFn = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
                                  PMINIDUMP_EXCEPTION_INFORMATION,
                                  PMINIDUMP_USER_STREAM_INFORMATION,
                                  PMINIDUMP_CALLBACK_INFORMATION);

struct Dump {
    char name[MAX_PATH];
    FILETIME written;
};

// Deletes the oldest dumps in folder until `keep` are left.
void DeleteOldDumps(const char* folder, int keep) {
    PathBuffer pattern;
    if (!PathCopy(pattern, folder) || !PathAppend(pattern, kDumpPattern)) {
        return;
    }
    static Dump dumps[kMostDumpsSeen];
    int count = 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && count < kMostDumpsSeen) {
            std::memcpy(dumps[count].name, found.cFileName, sizeof(found.cFileName));
            dumps[count].written = found.ftLastWriteTime;
            ++count;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    for (; count > keep; --count) {
        int oldest = 0;
        for (int i = 1; i < count; ++i) {
            if (CompareFileTime(&dumps[i].written, &dumps[oldest].written) < 0) {
                oldest = i;
            }
        }
        PathBuffer path;
        if (PathCopy(path, folder) && PathAppend(path, "\\") &&
            PathAppend(path, dumps[oldest].name)) {
            DeleteFileA(path);
        }
        dumps[oldest] = dumps[count - 1];
    }
}

// "<folder>\Crashes\Tavrin-YYYYMMDD-HHMMSS-<pid>.dmp", the folder created.
bool DumpPath(char (&folder)[kPathBytes], char (&path)[kPathBytes]) {
    if (!GetSupportFolder(folder, sizeof(folder)) || !PathAppend(folder, "\\") ||
        !PathAppend(folder, kCrashFolderName)) {
        return false;
    }
    if (!CreateDirectoryA(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return false;
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    char name[64];
    std::snprintf(name, sizeof(name), "\\Tavrin-%04u%02u%02u-%02u%02u%02u-%lu.dmp", now.wYear,
                  now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, GetCurrentProcessId());
    return PathCopy(path, folder) && PathAppend(path, name);
}

bool WriteDump(const char* path, EXCEPTION_POINTERS* exception) {
    // The dump writer is loaded only when it is needed: no process pays for
    // it at start.
    SystemLibrary dbghelp("dbghelp.dll");
    auto writeDump = dbghelp.Find<WriteDumpFn>("MiniDumpWriteDump");
    if (!writeDump) {
        return false;
    }
    HANDLE created =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) {
        return false;
    }
    HandleOwner file(created);
    MINIDUMP_EXCEPTION_INFORMATION information = {};
    information.ThreadId = GetCurrentThreadId();
    information.ExceptionPointers = exception;
    information.ClientPointers = FALSE;
    if (!writeDump(GetCurrentProcess(), GetCurrentProcessId(), file.get(), MiniDumpNormal,
                   &information, nullptr, nullptr)) {
        DWORD error = GetLastError();
        file.reset();
        DeleteFileA(path);
        SetLastError(error);
        return false;
    }
    return true;
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD* record = exception ? exception->ExceptionRecord : nullptr;
    unsigned long code = record ? record->ExceptionCode : 0;
    const void* address = record ? record->ExceptionAddress : nullptr;
    PathBuffer folder;
    PathBuffer path;
    if (!DumpPath(folder, path)) {
        LogLine("crash: exception %08lX at %p, no dump (no crash folder)", code, address);
        return EXCEPTION_EXECUTE_HANDLER;
    }
    DeleteOldDumps(folder, kKeptCrashDumps - 1);
    if (WriteDump(path, exception)) {
        LogLine("crash: exception %08lX at %p, dump %s", code, address, path);
    } else {
        LogLine("crash: exception %08lX at %p, dump %s could not be written (error %lu)", code,
                address, path, GetLastError());
    }
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void InstallCrashHandler() {
    SetUnhandledExceptionFilter(OnUnhandledException);
}
