#pragma once
// A system DLL that only some processes need, loaded on first use instead of
// at start: a process started for a button event shows no window and never
// pays for mapping and initialising it.

#include <windows.h>

class SystemLibrary {
public:
    explicit SystemLibrary(const char* name) : m_module(LoadLibraryA(name)) {}
    ~SystemLibrary() {
        if (m_module) {
            FreeLibrary(m_module);
        }
    }
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    // The exported function, or null.
    template <typename Fn>
    Fn Find(const char* name) const {
        FARPROC proc = m_module ? GetProcAddress(m_module, name) : nullptr;
        return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
    }

private:
    HMODULE m_module;
};
