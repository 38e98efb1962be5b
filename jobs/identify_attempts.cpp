/*
 * Counts identification attempts down from the number Start sets; a found model ends the run at
 * once, and each miss uses one attempt.
 */
#include "jobs/identify_attempts.h"

#include "frame/debug_lines.h"

void IdentifyAttempts::Start(int attempts, DWORD pauseMs, bool forArrival) {
    m_left = attempts;
    m_pauseMs = pauseMs;
    m_forArrival = forArrival;
}

AttemptResult IdentifyAttempts::Count(ModelType model) {
    if (model != 0) {
        m_left = 0;
        return AttemptResult::kIdentified;
    }
    OutputDebugStringA(debug_line::kIdentifyRetry);
    --m_left;
    return m_left > 0 ? AttemptResult::kTryAgain : AttemptResult::kNoAnswer;
}
