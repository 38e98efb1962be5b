#pragma once
// The support log: every Tavrin process appends one line per decision to
// Tavrin.log in the shared settings folder, for the user to send to support:
//
//   2024-05-01 09:30:12.345 [1234] button event 4 scanner 11: handed over
//
// local time with milliseconds, process id, what happened in English. Each
// line is one append of its own, made under a mutex that all Tavrin processes
// share, so processes writing at once never tear or lose each other's lines. At kLogRollOverBytes
// the file becomes Tavrin.1.log (the previous one is dropped) and a new one starts. A log that
// cannot be written costs a failed open at most once a minute and is otherwise ignored: the program
// never stops for it, and waits at most 100 ms for the mutex.

#include <cstddef>

constexpr char kLogFileName[] = "Tavrin.log";
constexpr char kOldLogFileName[] = "Tavrin.1.log";
constexpr long long kLogRollOverBytes = 1024 * 1024;

// The folder the log and the crash dumps live in: "\Orlentex\Tavrin" below
// the common application-data folder, without a trailing backslash. False
// when it cannot be named.
bool GetSupportFolder(char* out, std::size_t outBytes);

// Appends one line; format is always a literal of ours, never a language
// text. Line breaks in the result are written as blanks.
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends an already formatted line to the log file at path, rolling it over
// first when it has reached kLogRollOverBytes. False when it could not be
// written.
bool AppendLogLine(const char* path, const char* line);
