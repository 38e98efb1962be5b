// tavrin_bench: the benchmarks that run under Wine (bench/run runs them and
// adds the idle figures it measures from Linux).
//
//   tavrin_bench [all|press|push|glyphs|emulator|log|window] [--runs N]
//   tavrin_bench idle-start | idle-stop

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_util.h"
#include "bench/benches.h"

// Arguments are read left to right: "--runs" with a value after it sets the run count, and any
// other argument replaces the part to run, so the last one wins. For example, "press --runs 3 log"
// runs only the log part, three times. A trailing "--runs" with no value becomes the part name and
// so draws the usage text.
int main(int argc, char** argv) {
    std::string what = "all";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            bench::SetRuns(std::atoi(argv[++i]));
        } else {
            what = argv[i];
        }
    }
    if (what == "idle-start") {
        return bench::StartIdlePrograms() ? 0 : 1;
    }
    if (what == "idle-stop") {
        return bench::StopIdlePrograms() ? 0 : 1;
    }
    // The result is not checked; an existing folder is left as it is.
    CreateDirectoryA(bench::WorkFolder().c_str(), nullptr);
    bool all = what == "all";
    bool ok = true;
    bool known = all;
    if (all || what == "press") {
        // The call comes before "&& ok", so a part still runs after an earlier part has failed.
        ok = bench::RunPressBench() && ok;
        known = true;
    }
    if (all || what == "push") {
        ok = bench::RunPushBench() && ok;
        known = true;
    }
    if (all || what == "glyphs") {
        ok = bench::RunGlyphBench() && ok;
        known = true;
    }
    if (all || what == "emulator") {
        ok = bench::RunEmulatorBench() && ok;
        known = true;
    }
    if (all || what == "log") {
        ok = bench::RunLogBench() && ok;
        known = true;
    }
    if (all || what == "window") {
        ok = bench::RunWindowBench() && ok;
        known = true;
    }
    // known stays false only when the name matched no part; exit code 2 tells a usage error apart
    // from a failed part (1).
    if (!known) {
        std::fprintf(
            stderr, "usage: tavrin_bench [all|press|push|glyphs|emulator|log|window] [--runs N]\n");
        return 2;
    }
    return ok ? 0 : 1;
}
