#include "setup/program_stop.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "frame/fixed_path.h"
#include "frame/owners.h"
#include "setup/helper_exit.h"
#include "ui/window_messages.h"

namespace {

bool IsImageOf(HANDLE process, const char* programPath) {
    PathBuffer image = "";
    DWORD length = sizeof(image);
    return QueryFullProcessImageNameA(process, 0, image, &length) &&
           lstrcmpiA(image, programPath) == 0;
}

// The base name of a full path (the whole text when it has no backslash).
const char* BaseName(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; p = CharNextA(p)) {
        if (*p == '\\') {
            name = p + 1;
        }
    }
    return name;
}

// The settings windows of running copies: the program marks them, so none of
// its message boxes, which may carry the main title too, is taken.
BOOL CALLBACK CollectSettingsWindow(HWND window, LPARAM lParam) {
    char title[256] = "";
    if (!GetPropA(window, kSettingsWindowProperty) ||
        GetWindowTextA(window, title, sizeof(title)) <= 0) {
        return TRUE;
    }
    if (strncmp(title, kSettingsWindowTitle, sizeof(kSettingsWindowTitle) - 1) == 0) {
        reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(window);
    }
    return TRUE;
}

// The processes to wait for, each opened once.
class WaitList {
public:
    void Add(DWORD pid) {
        if (std::find(m_pids.begin(), m_pids.end(), pid) != m_pids.end()) {
            return;
        }
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
        if (process) {
            m_pids.push_back(pid);
            m_processes.emplace_back(new HandleOwner(process));
        }
    }
    // True when every process has exited within waitMs, taken together.
    bool WaitForAll(DWORD waitMs) const {
        ULONGLONG deadline = GetTickCount64() + waitMs;
        for (const auto& process : m_processes) {
            ULONGLONG now = GetTickCount64();
            DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
            if (WaitForSingleObject(process->get(), left) != WAIT_OBJECT_0) {
                return false;
            }
        }
        return true;
    }

private:
    std::vector<DWORD> m_pids;
    std::vector<std::unique_ptr<HandleOwner>> m_processes;
};

}  // namespace

std::vector<DWORD> ProcessesOfProgram(const char* programPath) {
    std::vector<DWORD> pids;
    HANDLE list = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (list == INVALID_HANDLE_VALUE) {
        return pids;
    }
    HandleOwner snapshot(list);
    const char* name = BaseName(programPath);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot.get(), &entry); more;
         more = Process32Next(snapshot.get(), &entry)) {
        if (lstrcmpiA(entry.szExeFile, name) != 0) {
            continue;
        }
        HandleOwner process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                        entry.th32ProcessID));
        if (process && IsImageOf(process.get(), programPath)) {
            pids.push_back(entry.th32ProcessID);
        }
    }
    return pids;
}

int StopProgram(const char* programPath, DWORD waitMs) {
    // Open every copy first, so that none that ends at once is missed.
    WaitList copies;
    for (DWORD pid : ProcessesOfProgram(programPath)) {
        copies.Add(pid);
    }
    std::vector<HWND> windows;
    EnumWindows(CollectSettingsWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        copies.Add(pid);
    }

    HandleOwner stopEvent(OpenEventA(EVENT_MODIFY_STATE, FALSE, kStopEventName));
    bool eventSet = stopEvent && SetEvent(stopEvent.get());
    for (HWND window : windows) {
        PostMessageA(window, kMsgExit, 0, 0);
    }
    bool allEnded = copies.WaitForAll(waitMs);
    if (eventSet) {
        ResetEvent(stopEvent.get());
    }
    return allEnded ? kDone : kFailed;
}
