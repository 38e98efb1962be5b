#pragma once
// A probe of whether a window answers: on a thread of its own it sends the
// window WM_NULL every 50 ms and keeps the longest time one took to be
// answered. Header-only, for the tests and the benchmarks alike.

#include <windows.h>

#include <algorithm>
#include <atomic>

class AnswerProbe {
public:
    // A message unanswered after unansweredMs ends the probe, which then
    // reports unansweredMs.
    AnswerProbe(HWND window, DWORD unansweredMs) : m_window(window), m_unansweredMs(unansweredMs) {
        QueryPerformanceFrequency(&m_frequency);
        m_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    ~AnswerProbe() { Stop(); }
    AnswerProbe(const AnswerProbe&) = delete;
    AnswerProbe& operator=(const AnswerProbe&) = delete;

    // Ends the probe; the longest answer in ms.
    double Stop() {
        if (m_thread) {
            SetEvent(m_stop);
            if (WaitForSingleObject(m_thread, m_unansweredMs + 5000) != WAIT_OBJECT_0) {
                m_longestMs = m_unansweredMs;
            }
            CloseHandle(m_thread);
            CloseHandle(m_stop);
            m_thread = nullptr;
        }
        return m_longestMs;
    }
    int answers() const { return m_answers; }

private:
    double NowMs() const {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return static_cast<double>(now.QuadPart) * 1000.0 /
               static_cast<double>(m_frequency.QuadPart);
    }

    static DWORD WINAPI Run(LPVOID self) {
        auto* probe = static_cast<AnswerProbe*>(self);
        do {
            double sent = probe->NowMs();
            DWORD_PTR answer = 0;
            if (!SendMessageTimeoutA(probe->m_window, WM_NULL, 0, 0, SMTO_NORMAL,
                                     probe->m_unansweredMs, &answer)) {
                probe->m_longestMs = probe->m_unansweredMs;
                return 0;
            }
            probe->m_longestMs = std::max<double>(probe->m_longestMs, probe->NowMs() - sent);
            ++probe->m_answers;
        } while (WaitForSingleObject(probe->m_stop, 50) == WAIT_TIMEOUT);
        return 0;
    }

    HWND m_window;
    DWORD m_unansweredMs;
    LARGE_INTEGER m_frequency = {};
    HANDLE m_stop = nullptr;
    HANDLE m_thread = nullptr;
    std::atomic<double> m_longestMs{0};
    std::atomic<int> m_answers{0};
};
