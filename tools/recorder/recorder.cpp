// recorder: stands in for the programs Tavrin starts (the capture application,
// "UserUtility.exe", an application the still-image service starts for an
// event). Each start appends one line to its log and exits with 0:
//
//   <own path> TAB <current folder> TAB <arguments> TAB <whole command line> CR LF
//
// <arguments> is the command line without the program name, as the C runtime
// splits it off (the first word, quoted or not, and the blanks after it).
// The log is %TAVRIN_RECORDER_LOG% when that is set, otherwise "recorder.log"
// beside the executable (so a copy named "UserUtility.exe" logs in its own
// folder). Format and reading: tools/recorder/recorder_log.h.

#include <windows.h>

#include <string>

#include "frame/owners.h"
#include "tools/recorder/recorder_log.h"

namespace {

// Appends are not atomic under Wine: two copies appending at once can write
// at the same end of the log, and one line is lost. Copies take turns.
constexpr char kLogMutex[] = "TavrinRecorderLog";
constexpr DWORD kLogMutexWaitMs = 30000;

std::string LogPath(const std::string& ownPath) {
    char fromEnvironment[MAX_PATH];
    DWORD length =
        GetEnvironmentVariableA(recorder::kLogVariable, fromEnvironment, sizeof(fromEnvironment));
    if (length > 0 && length < sizeof(fromEnvironment)) {
        return fromEnvironment;
    }
    size_t slash = ownPath.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : ownPath.substr(0, slash + 1)) +
           recorder::kLogFileName;
}

}  // namespace

int main() {
    char ownPath[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, ownPath, sizeof(ownPath));
    if (length == 0 || length >= sizeof(ownPath)) {
        return 1;
    }
    char folder[MAX_PATH];
    length = GetCurrentDirectoryA(sizeof(folder), folder);
    if (length == 0 || length >= sizeof(folder)) {
        return 1;
    }
    std::string commandLine = GetCommandLineA();
    std::string line = recorder::FormatLine(ownPath, folder, commandLine);
    // Each start writes its line at once and whole, so that starts of
    // several copies never interleave.
    HandleOwner mutex(CreateMutexA(nullptr, FALSE, kLogMutex));
    if (!mutex) {
        return 1;
    }
    DWORD waited = WaitForSingleObject(mutex.get(), kLogMutexWaitMs);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        return 1;
    }
    BOOL ok = FALSE;
    DWORD written = 0;
    {
        HandleOwner log(CreateFileA(LogPath(ownPath).c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (log.get() != INVALID_HANDLE_VALUE) {
            ok = WriteFile(log.get(), line.data(), static_cast<DWORD>(line.size()), &written,
                           nullptr);
        } else {
            log.release();
        }
    }
    ReleaseMutex(mutex.get());
    return ok && written == line.size() ? 0 : 1;
}
