#include "ui/stop_event.h"

#include <sddl.h>

#include "ui/window_messages.h"

HANDLE OpenStopEvent() {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorA(kStopEventSecurity, SDDL_REVISION_1,
                                                         &descriptor, nullptr);
    LocalOwner descriptorOwner(descriptor);
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
    // Manual reset: it stays set until the package resets it, so a copy that
    // starts meanwhile ends at once too.
    HANDLE event = CreateEventA(descriptor ? &attributes : nullptr, TRUE, FALSE, kStopEventName);
    if (!event && GetLastError() == ERROR_ACCESS_DENIED) {
        event = OpenEventA(SYNCHRONIZE, FALSE, kStopEventName);
    }
    return event;
}

bool StopEventWatch::Start(HWND window, UINT message) {
    Stop();
    m_event.reset(OpenStopEvent());
    if (!m_event) {
        return false;
    }
    m_window = window;
    m_message = message;
    if (!RegisterWaitForSingleObject(&m_wait, m_event.get(), &StopEventWatch::OnSet, this, INFINITE,
                                     WT_EXECUTEONLYONCE)) {
        m_wait = nullptr;
        m_event.reset();
        return false;
    }
    return true;
}

void StopEventWatch::Stop() {
    if (m_wait) {
        UnregisterWaitEx(m_wait, INVALID_HANDLE_VALUE);
        m_wait = nullptr;
    }
    m_event.reset();
}

// On a pool thread: the window's own thread ends the program.
VOID CALLBACK StopEventWatch::OnSet(PVOID self, BOOLEAN) {
    auto* watch = static_cast<StopEventWatch*>(self);
    PostMessageA(watch->m_window, watch->m_message, 0, 0);
}
