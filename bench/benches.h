#pragma once
// The bench's parts, each printing its section of the table; false when a
// part could not be measured (the reason is on standard error).

namespace bench {

bool RunPressBench();
bool RunPushBench();
bool RunGlyphBench();
bool RunEmulatorBench();
bool RunLogBench();
bool RunWindowBench();

// The idle resident, measured from Linux by bench/run: these start the
// resident with its scanner identified and the reference dialog program,
// and end them again.
bool StartIdlePrograms();
bool StopIdlePrograms();

}  // namespace bench
