#include "frame/step_trace.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

#include "frame/owners.h"

namespace {

constexpr int kMaxSteps = 64;
constexpr int kMaxPath = 260;

struct Mark {
    const char* step;
    LONGLONG counter;  // performance counter
};

struct Trace {
    bool checked = false;
    char file[kMaxPath] = "";
    Mark marks[kMaxSteps] = {};
    int count = 0;
    // The system time of the first mark ties the counter to the creation time.
    ULONGLONG firstMarkTime = 0;
    LONGLONG firstMarkCounter = 0;
};

std::atomic<long long> g_signalledWaits{0};
std::atomic<long long> g_polledWaits{0};

std::atomic<long long>& WaitCounter(WaitKind kind) {
    return kind == WaitKind::kSignalled ? g_signalledWaits : g_polledWaits;
}

Trace& TheTrace() {
    static Trace trace;
    return trace;
}

ULONGLONG Units(const FILETIME& time) {
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

LONGLONG Counter() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

bool Enabled(Trace& trace) {
    if (!trace.checked) {
        trace.checked = true;
        DWORD length = GetEnvironmentVariableA(kStepTraceVariable, trace.file, kMaxPath);
        if (length == 0 || length >= kMaxPath) {
            trace.file[0] = '\0';
        }
    }
    return trace.file[0] != '\0';
}

}  // namespace

void TraceStep(const char* step) {
    Trace& trace = TheTrace();
    if (!Enabled(trace) || trace.count == kMaxSteps) {
        return;
    }
    LONGLONG counter = Counter();
    if (trace.firstMarkTime == 0) {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        trace.firstMarkTime = Units(now);
        trace.firstMarkCounter = counter;
    }
    trace.marks[trace.count++] = Mark{step, counter};
}

void CountWait(WaitKind kind) {
    ++WaitCounter(kind);
}

long long WaitCount(WaitKind kind) {
    return WaitCounter(kind).load();
}

void WriteStepTrace() {
    Trace& trace = TheTrace();
    if (!Enabled(trace) || trace.count == 0) {
        return;
    }
    FILETIME created, exited, kernel, user;
    LARGE_INTEGER frequency;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user) ||
        !QueryPerformanceFrequency(&frequency)) {
        return;
    }
    long long firstMark = static_cast<long long>(trace.firstMarkTime - Units(created)) / 10;
    DWORD pid = GetCurrentProcessId();
    char text[kMaxSteps * 64 + 192];
    int used = std::snprintf(text, sizeof(text), "%lu created 0\r\n", pid);
    for (int i = 0; i < trace.count && used < static_cast<int>(sizeof(text)); ++i) {
        long long micros = firstMark + (trace.marks[i].counter - trace.firstMarkCounter) * 1000000 /
                                           frequency.QuadPart;
        used += std::snprintf(text + used, sizeof(text) - used, "%lu %s %lld\r\n", pid,
                              trace.marks[i].step, micros);
    }
    trace.count = 0;
    if (used < static_cast<int>(sizeof(text))) {
        used += std::snprintf(text + used, sizeof(text) - used,
                              "%lu waits-signalled %lld\r\n%lu waits-polled %lld\r\n", pid,
                              WaitCount(WaitKind::kSignalled), pid, WaitCount(WaitKind::kPolled));
    }
    if (used >= static_cast<int>(sizeof(text))) {
        used = static_cast<int>(sizeof(text)) - 1;
    }
    HANDLE opened = CreateFileA(trace.file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return;
    }
    HandleOwner file(opened);
    DWORD written = 0;
    WriteFile(file.get(), text, static_cast<DWORD>(used), &written, nullptr);
}
