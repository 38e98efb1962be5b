#pragma once
// Closes a kernel handle at scope exit.

#include <windows.h>

class HandleOwner {
public:
    HandleOwner() = default;
    ~HandleOwner() { reset(); }
    HandleOwner(const HandleOwner&) = delete;
    HandleOwner& operator=(const HandleOwner&) = delete;
    void reset(HANDLE handle = nullptr) {
        if (m_handle) {
            CloseHandle(m_handle);
        }
        m_handle = handle;
    }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle = nullptr;
};
