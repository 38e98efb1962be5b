#pragma once
// Ends every running copy of Tavrin.exe before the package removes or
// replaces its files. Which copies this reaches depends on where the package
// runs it: the stop event and the processes of other sessions need SYSTEM or
// an administrator's full token, the settings windows need the user's desktop.

#include <windows.h>

#include <vector>

// The ids of the running processes whose image is the file at programPath
// (letter case aside) and that this process may wait for.
std::vector<DWORD> ProcessesOfProgram(const char* programPath);

// Sets the stop event if it exists and may be set, posts message 1426 to every
// settings window on this desktop (copies older than the event know only
// that), waits up to waitMs until those windows' processes and every process of
// programPath have exited, then resets the event it set. kDone when all have
// exited, kFailed when some still run.
int StopProgram(const char* programPath, DWORD waitMs);
