// The exports of the emulator's sti.dll. "StiCreateInstance" is the UTF-16
// form, as the system's header maps it; both named forms exist too.

#include <initguid.h>

#include <cstdio>

#include "sim/sim_session.h"
#include "sim/still_image.h"

namespace {

// The real part of the version (the Unicode flag aside) must be one the
// service knows.
HRESULT CheckVersion(DWORD version) {
    return (version & ~STI_VERSION_FLAG_MASK) < STI_VERSION_MIN_ALLOWED ? STIERR_OLD_VERSION : S_OK;
}

// Both forms check their arguments and the version alike.
template <typename Instance, typename Interface>
HRESULT CreateInstance(const char* api, DWORD version, Interface** instance, LPUNKNOWN outer) {
    if (!instance) {
        return STIERR_INVALID_PARAM;
    }
    *instance = nullptr;
    if (outer) {
        return CLASS_E_NOAGGREGATION;
    }
    HRESULT hr = CheckVersion(version);
    if (FAILED(hr)) {
        return hr;
    }
    sim::RecordInstance(api, version);
    *instance = new Instance();
    return S_OK;
}

// Where a process that used the emulator reports its time in sessions when
// it ends, for the benchmarks: "<process id> <sessions> <microseconds>".
constexpr char kTimingVariable[] = "TAVRIN_SIM_TIMING";

void ReportTimeInSessions() {
    char path[MAX_PATH];
    DWORD length = GetEnvironmentVariableA(kTimingVariable, path, sizeof(path));
    if (length == 0 || length >= sizeof(path)) {
        return;
    }
    sim::SessionTime time = sim::TimeInSessions();
    char line[96];
    int used = snprintf(line, sizeof(line), "%lu %lld %lld\r\n", GetCurrentProcessId(),
                        time.sessions, time.microseconds);
    sim::HandleOwner file(CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (file.get() != INVALID_HANDLE_VALUE && used > 0) {
        WriteFile(file.get(), line, static_cast<DWORD>(used), &written, nullptr);
    }
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_DETACH) {
        ReportTimeInSessions();
    }
    return TRUE;
}

extern "C" HRESULT WINAPI StiCreateInstanceW(HINSTANCE, DWORD version, IStillImageW** instance,
                                             LPUNKNOWN outer) {
    return CreateInstance<sim::StillImageW>("W", version, instance, outer);
}

extern "C" HRESULT WINAPI StiCreateInstanceA(HINSTANCE, DWORD version, IStillImageA** instance,
                                             LPUNKNOWN outer) {
    return CreateInstance<sim::StillImageA>("A", version, instance, outer);
}
