/*
 * Shared helpers for the benchmark parts: clock readings from the performance counter and thread
 * CPU times, medians over runs, a fixed-column table printer, the run count, and process and file
 * helpers. The parts use these to start programs and to watch log files grow. The run count lives
 * in one file-level variable; main sets it before any part runs, and every part reads it through
 * Runs(). WaitForLines polls LineCount, which reopens the file on each poll with wide sharing, so
 * a writer in another process can keep the file open meanwhile.
 */
#include "bench/bench_util.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <fstream>

#include "sim/sim_control.h"

namespace bench {

namespace {

// Default run count; SetRuns replaces it.
int g_runs = 7;

// Width of the figure column, shared by the heading and the rows so that their columns line up.
constexpr int kFigureWidth = 52;

}  // namespace

double NowMs() {
    // The lambda runs once, on the first call, so the frequency is queried only once.
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return value;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Ticks times 1000 over ticks per second gives milliseconds; for example, 30,000,000 ticks at
    // 10 MHz is 3000 ms. Only the difference between two readings is meaningful.
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double ThreadCpuMs() {
    FILETIME created, exited, kernel, user;
    // A failed query reads as zero time.
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) {
        return 0;
    }
    auto units = [](const FILETIME& time) {
        return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    // FILETIME counts 100-nanosecond units, so 10,000 of them make one millisecond.
    return static_cast<double>(units(kernel) + units(user)) / 10000.0;
}

// The vector is taken by value, so sorting leaves the caller's order alone. An empty vector gives
// 0, and an even count averages the two middle values; for example, {4, 1, 3, 2} sorts to {1, 2,
// 3, 4} and gives 2.5.
double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string Format(const char* format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    // Output longer than the 511 characters the buffer holds is cut off; vsnprintf still ends it
    // with a zero.
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    return text;
}

void PrintSection(const std::string& title) {
    std::printf("\n%s\n", title.c_str());
    std::printf("  %-*s %12s  %-26s %12s %8s  %-10s %s\n", kFigureWidth, "figure", "ours",
                "reference", "ref", "ratio", "goal", "met");
    std::fflush(stdout);
}

void PrintRow(const Row& row) {
    std::string ratio = "-";
    // With a zero or negative reference, no division is made and the ratio column shows "-".
    if (row.referenceValue > 0) {
        double value = row.ours / row.referenceValue;
        // A figure far below its reference reads better as "1/N".
        ratio = value < 0.1 && value > 0 ? Format("1/%.0f", 1 / value) : Format("%.2fx", value);
    }
    std::string met = "";
    // "yes" or "NO" appears only when the row has both a goal and a reference; otherwise the
    // column stays empty.
    if (row.goalRatio > 0 && row.referenceValue > 0) {
        met = row.ours / row.referenceValue <= row.goalRatio ? "yes" : "NO";
    }
    std::printf("  %-*s %9.3f %-2s  %-26s %9.3f %-2s %8s  %-10s %s\n", kFigureWidth,
                row.figure.c_str(), row.ours, row.unit.c_str(), row.reference.c_str(),
                row.referenceValue, row.unit.c_str(), ratio.c_str(), row.goal.c_str(), met.c_str());
    std::fflush(stdout);
}

void PrintNote(const std::string& text) {
    std::printf("    %s\n", text.c_str());
    std::fflush(stdout);
}

int Runs() {
    return g_runs;
}

void SetRuns(int runs) {
    // A zero, a negative count, or text atoi cannot read (which gives 0) becomes one run.
    g_runs = runs > 0 ? runs : 1;
}

std::string WorkFolder() {
    char temp[MAX_PATH] = "";
    // GetTempPathA ends its path with a backslash, so the folder name is appended directly.
    GetTempPathA(sizeof(temp), temp);
    return std::string(temp) + "tavrin-bench";
}

std::string BinFolder() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string folder = path;
    // Cuts at the last backslash, dropping both the executable's name and the backslash.
    return folder.substr(0, folder.find_last_of('\\'));
}

HANDLE StartProcess(const std::string& commandLine) {
    // CreateProcessA may write into its command-line buffer, so it is given a modifiable copy.
    std::string line = commandLine;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return nullptr;
    }
    // Only the process handle goes to the caller; the thread handle is closed at once.
    CloseHandle(process.hThread);
    return process.hProcess;
}

bool WaitAndClose(HANDLE process, DWORD timeoutMs) {
    if (!process) {
        return false;
    }
    bool ended = WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream file(path, std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        // In binary mode, Windows line ends leave a carriage return at the end of each line, which
        // is stripped here.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

size_t LineCount(const std::string& path) {
    // Read, write and delete sharing lets the file be counted while another process is still
    // writing it.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    size_t lines = 0;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        // Counts newline bytes, so a last line without a newline is not counted.
        lines += static_cast<size_t>(std::count(buffer, buffer + read, '\n'));
    }
    CloseHandle(file);
    return lines;
}

bool WaitForLines(const std::string& path, size_t lines, DWORD timeoutMs) {
    double until = NowMs() + timeoutMs;
    // Returns as soon as the count exceeds the one given, that is, once a line has been added;
    // passing 3 waits for a fourth line.
    while (LineCount(path) <= lines) {
        if (NowMs() > until) {
            return false;
        }
        Sleep(1);
    }
    return true;
}

bool InstallBrisko(std::string* error) {
    sim::DeviceConfig brisko;
    brisko.id = "brisko";
    brisko.product = "Brisko";
    sim::Scenario scenario;
    scenario.devices = {brisko};
    return sim::control::WriteScenario(scenario, error);
}

}  // namespace bench
