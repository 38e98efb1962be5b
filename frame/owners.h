#pragma once
// Owners of what the system hands out: each releases its object at scope
// exit, whatever path leaves the scope, and reset releases the object it
// holds before taking the next. An Owner moves: the object goes with it and
// the owner moved from is empty. The guards at the end hold a state of the
// calling thread for a scope and never move.

#include <windows.h>
#include <objbase.h>

#include "frame/com_library.h"

template <typename T, typename Traits>
class Owner {
public:
    Owner() = default;
    explicit Owner(T value) : m_value(value) {}
    ~Owner() { reset(); }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    Owner(Owner&& other) noexcept : m_value(other.release()) {}
    Owner& operator=(Owner&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }

    void reset(T value = T()) {
        if (m_value) {
            Traits::Release(m_value);
        }
        m_value = value;
    }
    // Hands the object over without releasing it; the owner is empty after.
    T release() {
        T value = m_value;
        m_value = T();
        return value;
    }
    T get() const { return m_value; }
    // For functions that hand the object out through a pointer.
    T* out() {
        reset();
        return &m_value;
    }
    T operator->() const { return m_value; }
    explicit operator bool() const { return m_value != T(); }

private:
    T m_value = T();
};

namespace owner_traits {
struct KernelHandle {
    static void Release(HANDLE handle) { CloseHandle(handle); }
};
struct LocalMemory {
    static void Release(HLOCAL memory) { LocalFree(memory); }
};
struct HeapMemory {
    static void Release(void* memory) { HeapFree(GetProcessHeap(), 0, memory); }
};
struct Module {
    static void Release(HMODULE module) { FreeLibrary(module); }
};
struct MemoryDc {
    static void Release(HDC dc) { DeleteDC(dc); }
};
struct GdiObject {
    static void Release(HGDIOBJ object) { DeleteObject(object); }
};
struct Icon {
    static void Release(HICON icon) { DestroyIcon(icon); }
};
struct RegistryKey {
    static void Release(HKEY key) { RegCloseKey(key); }
};
template <typename T>
struct ComInterface {
    static void Release(T* p) { p->Release(); }
};
}  // namespace owner_traits

using HandleOwner = Owner<HANDLE, owner_traits::KernelHandle>;
using LocalOwner = Owner<HLOCAL, owner_traits::LocalMemory>;
using HeapOwner = Owner<void*, owner_traits::HeapMemory>;
using ModuleOwner = Owner<HMODULE, owner_traits::Module>;
using DcOwner = Owner<HDC, owner_traits::MemoryDc>;
using GdiObjectOwner = Owner<HGDIOBJ, owner_traits::GdiObject>;
using RegKey = Owner<HKEY, owner_traits::RegistryKey>;
// An icon loaded by LoadImage without LR_SHARED.
using IconOwner = Owner<HICON, owner_traits::Icon>;
template <typename T>
using ComRef = Owner<T*, owner_traits::ComInterface<T>>;

// A critical section, which exists from Initialize until reset or scope exit;
// an empty owner has nothing to enter. It does not move: threads hold the
// section by its address.
class CriticalSectionOwner {
public:
    CriticalSectionOwner() = default;
    ~CriticalSectionOwner() { reset(); }
    CriticalSectionOwner(const CriticalSectionOwner&) = delete;
    CriticalSectionOwner& operator=(const CriticalSectionOwner&) = delete;

    void Initialize() {
        reset();
        InitializeCriticalSection(&m_section);
        m_initialized = true;
    }
    void reset() {
        if (m_initialized) {
            DeleteCriticalSection(&m_section);
            m_initialized = false;
        }
    }
    CRITICAL_SECTION& get() { return m_section; }
    explicit operator bool() const { return m_initialized; }

private:
    CRITICAL_SECTION m_section = {};
    bool m_initialized = false;
};

// Puts back the object a device context had selected before ours, so that
// ours can be deleted.
class Selection {
public:
    Selection() = default;
    ~Selection() {
        if (m_previous) {
            SelectObject(m_dc, m_previous);
        }
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    bool Select(HDC dc, HGDIOBJ object) {
        HGDIOBJ previous = SelectObject(dc, object);
        if (!previous || previous == HGDI_ERROR) {
            return false;
        }
        m_dc = dc;
        m_previous = previous;
        return true;
    }

private:
    HDC m_dc = nullptr;
    HGDIOBJ m_previous = nullptr;
};

// Holds a critical section for a scope.
class SectionGuard {
public:
    explicit SectionGuard(CRITICAL_SECTION& section) : m_section(section) {
        EnterCriticalSection(&m_section);
    }
    ~SectionGuard() { LeaveCriticalSection(&m_section); }
    SectionGuard(const SectionGuard&) = delete;
    SectionGuard& operator=(const SectionGuard&) = delete;

private:
    CRITICAL_SECTION& m_section;
};

// The calling thread in a single-threaded COM apartment for a scope; ok() is
// false when it could not enter one, and then nothing is undone at the end.
class ComApartment {
public:
    ComApartment() : m_ok(SUCCEEDED(ComInitialize(COINIT_APARTMENTTHREADED))) {}
    ~ComApartment() {
        if (m_ok) {
            ComUninitialize();
        }
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok;
};
