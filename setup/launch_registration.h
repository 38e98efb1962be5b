#pragma once
// The still-image service's launch registration of Tavrin.exe, so that a
// scanner button starts it.

// Registers the program at programPath as "Tavrin Panel"; an exit code.
int RegisterLaunch(const char* programPath);
// Removes the registration "Tavrin Panel"; an exit code.
int UnregisterLaunch();
