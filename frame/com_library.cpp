#include "frame/com_library.h"

#include "frame/system_library.h"

namespace {

using InitializeFn = HRESULT(WINAPI*)(void*, DWORD);
using UninitializeFn = void(WINAPI*)();
using CreateInstanceFn = HRESULT(WINAPI*)(REFCLSID, IUnknown*, DWORD, REFIID, void**);

const HRESULT kNoLibrary = HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);

struct ComFunctions {
    InitializeFn initialize = nullptr;
    UninitializeFn uninitialize = nullptr;
    CreateInstanceFn createInstance = nullptr;

    bool ready() const { return initialize && uninitialize && createInstance; }
};

// Loaded once and kept: the objects it creates run its code until the
// process ends.
const ComFunctions& Functions() {
    static SystemLibrary library("ole32.dll");
    static const ComFunctions functions = [] {
        ComFunctions found;
        found.initialize = library.Find<InitializeFn>("CoInitializeEx");
        found.uninitialize = library.Find<UninitializeFn>("CoUninitialize");
        found.createInstance = library.Find<CreateInstanceFn>("CoCreateInstance");
        return found;
    }();
    return functions;
}

}  // namespace

HRESULT ComInitialize(DWORD model) {
    const ComFunctions& com = Functions();
    return com.ready() ? com.initialize(nullptr, model) : kNoLibrary;
}

void ComUninitialize() {
    const ComFunctions& com = Functions();
    if (com.ready()) {
        com.uninitialize();
    }
}

HRESULT ComCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID interfaceId,
                          void** object) {
    const ComFunctions& com = Functions();
    if (!com.ready()) {
        *object = nullptr;
        return kNoLibrary;
    }
    return com.createInstance(classId, outer, context, interfaceId, object);
}
