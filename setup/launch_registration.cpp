/*
 * Registers or removes Tavrin.exe as a launch application of the still-image service under one
 * fixed name, and turns the outcome into a helper exit code. Both entry points go through
 * WithStillImage, which loads sti.dll at run time, creates an IStillImageW instance, runs the
 * given step on it and releases both on return. A missing library, entry point or instance gives
 * kFailed, just as a failing step does.
 */
#include "setup/launch_registration.h"

#include <windows.h>
#include <sti.h>

#include <string>
#include <vector>

#include "frame/owners.h"
#include "setup/helper_exit.h"

namespace {

// The name the package registers under; the service's event keys list it.
constexpr wchar_t kLaunchName[] = L"Tavrin Panel";

constexpr char kStillImageLibrary[] = "sti.dll";
constexpr char kCreateInstanceName[] = "StiCreateInstance";
using CreateInstanceFn = HRESULT(WINAPI*)(HINSTANCE, DWORD, IStillImageW**, IUnknown*);

// The quoted path as UTF-16, the form the service stores and starts.
bool QuotedWide(const char* path, std::wstring* quoted) {
    std::string text = std::string("\"") + path + "\"";
    // The first call asks for the length including the terminator; a 15-character path with its
    // two quotes needs 18. The second call must fill exactly that many.
    int needed = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (needed <= 0) {
        return false;
    }
    std::vector<wchar_t> wide(static_cast<size_t>(needed));
    if (MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), needed) != needed) {
        return false;
    }
    quoted->assign(wide.data());
    return true;
}

// Loads the still-image library and creates its instance the way the
// program's device layer does.
template <typename Step>
int WithStillImage(Step step) {
    // The library owner is declared before the instance, so the instance is released before the
    // library is unloaded at scope exit.
    ModuleOwner library(LoadLibraryA(kStillImageLibrary));
    FARPROC proc = library.get() ? GetProcAddress(library.get(), kCreateInstanceName) : nullptr;
    auto createInstance = reinterpret_cast<CreateInstanceFn>(reinterpret_cast<void (*)()>(proc));
    if (!createInstance) {
        return kFailed;
    }
    ComRef<IStillImageW> instance;
    if (FAILED(
            createInstance(GetModuleHandleA(nullptr), STI_VERSION_REAL, instance.out(), nullptr)) ||
        !instance.get()) {
        return kFailed;
    }
    return SUCCEEDED(step(instance.get())) ? kDone : kFailed;
}

}  // namespace

int RegisterLaunch(const char* programPath) {
    std::wstring commandLine;
    if (!QuotedWide(programPath, &commandLine)) {
        return kFailed;
    }
    std::wstring name = kLaunchName;
    return WithStillImage([&](IStillImageW* sti) {
        // &name[0] and &commandLine[0] give the writable wide buffers the interface takes.
        return sti->RegisterLaunchApplication(&name[0], &commandLine[0]);
    });
}

int UnregisterLaunch() {
    std::wstring name = kLaunchName;
    return WithStillImage(
        [&](IStillImageW* sti) { return sti->UnregisterLaunchApplication(&name[0]); });
}
