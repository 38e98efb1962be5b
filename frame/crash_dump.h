#pragma once
// Evidence of a crash: an exception that nothing handles makes the process
// write a minidump into the Crashes folder beside the support log and a log
// line naming it, as the system's error reporting does with local dumps
// configured, before the process ends. The newest kKeptCrashDumps dumps are
// kept.

constexpr char kCrashFolderName[] = "Crashes";
constexpr int kKeptCrashDumps = 5;

// Makes the handler the process's last resort; call first thing in main.
void InstallCrashHandler();
