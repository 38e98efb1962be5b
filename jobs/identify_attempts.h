#pragma once
// The identification attempts after a scanner's arrival and after a resume,
// a pause apart: how many, how long between them, and when the run is over.
// Whoever owns the run identifies the scanner and counts each attempt here,
// one per timer tick, so that its window answers other messages between them.

#include <windows.h>

#include "models/model_types.h"

enum class AttemptResult {
    kIdentified,  // a model type is known; the run is over
    kTryAgain,    // not yet: attempt again after PauseMs()
    kNoAnswer,    // the run's last attempt failed too; the run is over
};

class IdentifyAttempts {
public:
    // A scanner that has just arrived may need seconds before it answers.
    void StartForArrival() { Start(30, 100, true); }
    void StartForResume() { Start(10, 200, false); }
    void Stop() { m_left = 0; }

    // Counts one attempt that found model (0: none); each failed attempt
    // writes the retry line to the debugger output.
    AttemptResult Count(ModelType model);

    bool Running() const { return m_left > 0; }
    bool ForArrival() const { return m_forArrival; }
    DWORD PauseMs() const { return m_pauseMs; }

private:
    void Start(int attempts, DWORD pauseMs, bool forArrival);

    int m_left = 0;
    DWORD m_pauseMs = 0;
    bool m_forArrival = false;
};
