// The support log's cost to a press: the lines an event process and the
// resident write for one press handed over, each its own append (open,
// write, close, with the roll-over check), against the same lines written
// through one handle kept open, the least a log on disk can cost.

#include "bench/benches.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_util.h"
#include "frame/owners.h"
#include "frame/support_log.h"

namespace bench {

namespace {

// As many lines as a press handed over writes in both processes, with the
// length of real ones.
constexpr int kLinesPerPress = 5;
constexpr int kPresses = 200;
constexpr double kBudgetMs = 1.0;
constexpr char kLine[] =
    "2026-01-01 09:30:12.345 [1234] start \"C:\\Program Files\\Capture\\Capture.exe\" /eid B1 "
    "/sid Brisko: started, process 5678\r\n";

double MsPerPressAppending(const std::string& path) {
    DeleteFileA(path.c_str());
    double begin = NowMs();
    for (int i = 0; i < kPresses * kLinesPerPress; ++i) {
        if (!AppendLogLine(path.c_str(), kLine)) {
            return -1;
        }
    }
    return (NowMs() - begin) / kPresses;
}

double MsPerPressKeptOpen(const std::string& path) {
    DeleteFileA(path.c_str());
    double begin = NowMs();
    HandleOwner file(CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        return -1;
    }
    for (int i = 0; i < kPresses * kLinesPerPress; ++i) {
        DWORD written = 0;
        WriteFile(file.get(), kLine, sizeof(kLine) - 1, &written, nullptr);
    }
    return (NowMs() - begin) / kPresses;
}

}  // namespace

bool RunLogBench() {
    std::string path = WorkFolder() + "\\bench-Tavrin.log";
    std::vector<double> appending, keptOpen;
    for (int run = 0; run < Runs(); ++run) {
        appending.push_back(MsPerPressAppending(path));
        keptOpen.push_back(MsPerPressKeptOpen(path));
        if (appending.back() < 0 || keptOpen.back() < 0) {
            std::fprintf(stderr, "log bench: %s cannot be written\n", path.c_str());
            return false;
        }
    }
    DeleteFileA(path.c_str());
    double ours = Median(appending);
    PrintSection(Format("7. Support log: the %d lines of a press handed over", kLinesPerPress));
    PrintRow({"one append each (open, size check, write, close)", ours, "ms",
              "one handle kept open", Median(keptOpen), "", 0});
    PrintNote(Format("goal: at most %.1f ms per press: %s", kBudgetMs,
                     ours <= kBudgetMs ? "met" : "NOT met"));
    return true;
}

}  // namespace bench
