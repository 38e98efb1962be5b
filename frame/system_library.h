#pragma once
// A system DLL that only some processes need, loaded on first use instead of
// at start: a process started for a button event shows no window and never
// pays for mapping and initialising it.

#include <windows.h>

#include "frame/owners.h"

class SystemLibrary {
public:
    explicit SystemLibrary(const char* name) : m_module(LoadLibraryA(name)) {}

    // The exported function, or null.
    template <typename Fn>
    Fn Find(const char* name) const {
        FARPROC proc = m_module ? GetProcAddress(m_module.get(), name) : nullptr;
        return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
    }

private:
    ModuleOwner m_module;
};
