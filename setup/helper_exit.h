#pragma once
// The exit codes of TavrinSetupHelper.exe, which the package's log shows.

constexpr int kDone = 0;    // the step succeeded, or had nothing to do
constexpr int kUsage = 1;   // a wrong command line
constexpr int kFailed = 2;  // the step failed
