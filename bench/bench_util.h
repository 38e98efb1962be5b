#pragma once
// What every benchmark shares: a clock, medians, the table the bench prints,
// and the files and folders it works in.

#include <windows.h>

#include <string>
#include <vector>

namespace bench {

// Milliseconds of the performance counter.
double NowMs();
// CPU time (user + kernel) of the calling thread, in milliseconds.
double ThreadCpuMs();

double Median(std::vector<double> values);

// One line of the bench table: a figure, the reference measured beside it,
// and the goal the figure is held to ("" when the figure has none).
struct Row {
    std::string figure;
    double ours = 0;
    std::string unit;
    std::string reference;  // what the reference is
    double referenceValue = 0;
    std::string goal;      // e.g. "<= 1.5x"
    double goalRatio = 0;  // 0: no goal; met when ours / reference <= goalRatio
};

// Prints a section heading and its rows in the bench table's columns.
void PrintSection(const std::string& title);
void PrintRow(const Row& row);
// A free line under a section: a step, a note.
void PrintNote(const std::string& text);

std::string Format(const char* format, ...);

// The runs each figure takes (--runs N, default 7).
int Runs();
void SetRuns(int runs);

// The bench's own folder below the temporary folder, emptied once per run.
std::string WorkFolder();
// The folder of the bench executable (the build's bin), with no trailing
// backslash.
std::string BinFolder();

// Starts a command line with the bench's environment; the process handle,
// or null. The caller closes it.
HANDLE StartProcess(const std::string& commandLine);
// Waits for a process and closes its handle; false on time-out.
bool WaitAndClose(HANDLE process, DWORD timeoutMs);

// Writes the emulator's scenario: one Brisko, named "brisko".
bool InstallBrisko(std::string* error);

// Number of lines in a text file (0 when missing).
size_t LineCount(const std::string& path);
// Waits until a file has more than `lines` lines; false on time-out. Looks
// every millisecond.
bool WaitForLines(const std::string& path, size_t lines, DWORD timeoutMs);
std::vector<std::string> ReadLines(const std::string& path);

}  // namespace bench
