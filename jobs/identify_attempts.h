#pragma once
// The identification attempts after a scanner's arrival and after a resume,
// a pause apart. The caller runs one attempt at a time from its window's
// timer, so that the window answers other messages between them.

#include <windows.h>

#include "models/model_types.h"

enum class AttemptResult {
    kIdentified,  // a model type is known; the run is over
    kTryAgain,    // not yet: attempt again after PauseMs()
    kNoAnswer,    // the run's last attempt failed too; the run is over
};

// One attempt: what comes next, and the model type it identified (0 when
// none), which the caller keeps.
struct AttemptOutcome {
    AttemptResult next;
    ModelType model;
};

class IdentifyAttempts {
public:
    // A scanner that has just arrived may need seconds before it answers.
    void StartForArrival() { Start(30, 100, true); }
    void StartForResume() { Start(10, 200, false); }
    void Stop() { m_left = 0; }

    // Identifies once; each failed attempt writes the retry line to the
    // debugger output.
    AttemptOutcome Attempt();

    bool Running() const { return m_left > 0; }
    bool ForArrival() const { return m_forArrival; }
    DWORD PauseMs() const { return m_pauseMs; }

private:
    void Start(int attempts, DWORD pauseMs, bool forArrival);

    int m_left = 0;
    DWORD m_pauseMs = 0;
    bool m_forArrival = false;
};
