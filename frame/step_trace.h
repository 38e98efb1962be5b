#pragma once
// Start-up step timings for the benchmarks. Off unless the environment
// variable TAVRIN_TRACE names a file; then each step's end is kept in memory
// and the whole trace is appended to that file, one line per step, when the
// process writes it out:
//
//   <process id> <step> <microseconds since the process was created>
//
// The first line, "created", is 0; "main" is when WinMain was entered. After
// the steps come the counts of the process's waits for its other threads,
// kept whether or not the trace is on:
//
//   <process id> waits-signalled <count>   woken by the other side's signal
//   <process id> waits-polled <count>      woken to look again, nothing done

constexpr char kStepTraceVariable[] = "TAVRIN_TRACE";

// Marks the end of a step; step is a static text without blanks.
void TraceStep(const char* step);

enum class WaitKind { kSignalled, kPolled };

// Counts one wait (any thread).
void CountWait(WaitKind kind);

// The waits counted so far in this process.
long long WaitCount(WaitKind kind);

// Appends the steps marked so far to the trace file and forgets them.
void WriteStepTrace();
