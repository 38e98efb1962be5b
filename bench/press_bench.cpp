// Button press to capture program started: the real Tavrin.exe on the
// emulated Brisko, against a relay that costs two bare process starts, both
// ending in the recorder standing in for the capture program.

#include "bench/benches.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "ui/window_messages.h"
#include "bench/bench_util.h"
#include "frame/step_trace.h"
#include "sim/sim_control.h"
#include "tests/e2e/driver/e2e_driver.h"
#include "tools/recorder/recorder_log.h"

namespace bench {

namespace {

// The time-out for each wait: the capture program's log line, a process's end, and the resident's
// window.
constexpr DWORD kWaitMs = 20000;
// The emulated scanner's id, the same one InstallBrisko writes into the scenario.
constexpr char kDevice[] = "brisko";
constexpr char kTitle[] = "Tavrin Panel";
// Set by Prepare to the file that ReadEmulatorTime reads the emulator's timing lines from.
constexpr char kSimTimingVariable[] = "TAVRIN_SIM_TIMING";
// An earlier build's Tavrin.exe (bench/run --against): its hand-over is
// measured beside this build's, in the same runs.
constexpr char kEarlierVariable[] = "TAVRIN_BENCH_EARLIER";

// The paths of one bench run: filled in by Prepare and read by every step after it.
struct Files {
    std::string root;
    std::string capture;
    std::string log;
    std::string trace;
    std::string simTiming;
};

// A function-local static, so lambdas that capture nothing, such as PressStart and Register, can
// still reach the paths.
Files& TheFiles() {
    static Files files;
    return files;
}

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// The reference's command line: a relay from the bin folder, given the capture program's path.
// Passing "relay_user32.exe" selects the variant.
std::string RelayCommand(const char* relay = "relay.exe") {
    return Quoted(BinFolder() + "\\" + relay) + " " + Quoted(TheFiles().capture);
}

bool Fail(const std::string& what) {
    std::fprintf(stderr, "press bench: %s\n", what.c_str());
    return false;
}

// Must run before any measurement, because every path in TheFiles is set here. It also points the
// emulator, recorder log, step trace and emulator timing at files in the run's folder, and
// installs Tavrin.exe.
bool Prepare() {
    Files& files = TheFiles();
    files.root = WorkFolder() + "\\press";
    e2e::RemoveTree(files.root);
    // The folder name holds a space, which is why every command line built later quotes its paths.
    if (SHCreateDirectoryExA(nullptr, (files.root + "\\Capture App").c_str(), nullptr) !=
        ERROR_SUCCESS) {
        return Fail("cannot create " + files.root);
    }
    files.capture = files.root + "\\Capture App\\capture.exe";
    files.log = files.root + "\\capture.log";
    files.trace = files.root + "\\trace.txt";
    files.simTiming = files.root + "\\sim-timing.txt";
    SetEnvironmentVariableA("TAVRIN_SIM_DIR", (files.root + "\\sim").c_str());
    SetEnvironmentVariableA(recorder::kLogVariable, files.log.c_str());
    SetEnvironmentVariableA(kStepTraceVariable, files.trace.c_str());
    SetEnvironmentVariableA(kSimTimingVariable, files.simTiming.c_str());
    sim::control::Reset();
    e2e::ResetMachine();
    if (!e2e::InstallProgram()) {
        return Fail("cannot install Tavrin.exe");
    }
    // The recorder stands in for the capture program; it is copied to the path the job file names.
    if (!CopyFileA((BinFolder() + "\\recorder.exe").c_str(), files.capture.c_str(), FALSE)) {
        return Fail("cannot copy the recorder");
    }
    SHCreateDirectoryExA(nullptr, e2e::SettingsFolder().c_str(), nullptr);
    std::string jobFile = e2e::SettingsFolder() + "\\ScanButton.ini";
    // Writes the setting, and writes the job file naming the capture program as the application to
    // start.
    if (!e2e::WriteIni(e2e::ConfigFile(), "AppData", "Setting", "1") ||
        !e2e::WriteIni(jobFile, "Application", "Path", files.capture.c_str())) {
        return Fail("cannot write the settings");
    }
    std::string error;
    if (!InstallBrisko(&error)) {
        return Fail(error);
    }
    return true;
}

void Cleanup() {
    // Also removes the earlier build's folder, which exists only when that build was installed.
    e2e::RemoveTree(e2e::ProgramFolder() + " (earlier)");
    e2e::ResetMachine();
    sim::control::Reset();
    e2e::RemoveTree(TheFiles().root);
}

// What one event process left in the trace: its steps in order, and its
// waits for its other threads.
using Steps = std::vector<std::pair<std::string, double>>;

// One measured start. totalMs runs from the start call until the capture program's first new log
// line appears.
struct Sample {
    double totalMs = 0;
    double emulatorMs = 0;  // -1: the emulator did not report
    double emulatorCalls = 0;
    Steps steps;
    double signalledWaits = 0;
    double polledWaits = 0;
};

// Lines before `from` are earlier processes' (whose ids the system may have
// given again).
std::vector<std::string> LinesFrom(const std::string& path, size_t from) {
    // Drops the first `from` lines; with 12 lines counted before a start, reading begins at the
    // 13th. A `from` past the end leaves nothing.
    std::vector<std::string> lines = ReadLines(path);
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(
                                                   from < lines.size() ? from : lines.size()));
    return lines;
}

// Trace lines have the form "pid step value". Lines of other processes, and lines that do not
// parse, are skipped. Step values are in microseconds and are stored in milliseconds; the two wait
// counters are kept apart from the steps.
void ReadTrace(DWORD pid, size_t from, Sample* sample) {
    for (const std::string& line : LinesFrom(TheFiles().trace, from)) {
        std::istringstream fields(line);
        unsigned long linePid = 0;
        std::string step;
        long long value = 0;
        if (!(fields >> linePid >> step >> value) || linePid != pid) {
            continue;
        }
        if (step == "waits-signalled") {
            sample->signalledWaits = static_cast<double>(value);
        } else if (step == "waits-polled") {
            sample->polledWaits = static_cast<double>(value);
        } else {
            sample->steps.emplace_back(step, value / 1000.0);
        }
    }
}

// The emulator's own time in process pid: its sessions and their time.
void ReadEmulatorTime(DWORD pid, size_t from, Sample* sample) {
    // Stays -1 when no line for this process is found; MedianOurShare then subtracts nothing.
    sample->emulatorMs = -1;
    for (const std::string& line : LinesFrom(TheFiles().simTiming, from)) {
        unsigned long linePid = 0;
        long long sessions = 0;
        long long micros = 0;
        // If several lines match, the last one's figures are kept.
        if (std::sscanf(line.c_str(), "%lu %lld %lld", &linePid, &sessions, &micros) == 3 &&
            linePid == pid) {
            sample->emulatorMs = micros / 1000.0;
            sample->emulatorCalls = static_cast<double>(sessions);
        }
    }
}

// One start ending in the capture program's log line. start returns the
// process to wait for (its handle; the caller keeps none).
template <typename Start>
bool Measure(Start start, Sample* sample) {
    // The counts are taken before the start, so only lines added by this start are looked at.
    size_t before = LineCount(TheFiles().log);
    size_t traceBefore = LineCount(TheFiles().trace);
    size_t timingBefore = LineCount(TheFiles().simTiming);
    double begin = NowMs();
    HANDLE process = start();
    if (!process) {
        return Fail("the start failed");
    }
    // The clock stops at the capture program's first new log line; the process's end is awaited
    // after that.
    bool started = WaitForLines(TheFiles().log, before, kWaitMs);
    sample->totalMs = NowMs() - begin;
    DWORD pid = GetProcessId(process);
    // The trace and timing lines are read only after the process has ended.
    if (!WaitAndClose(process, kWaitMs)) {
        return Fail(Format("the started process %lu did not end", pid));
    }
    // A missing log line is reported only after the wait above, so the handle has already been
    // closed either way.
    if (!started) {
        return Fail(Format("process %lu did not start the capture program", pid));
    }
    ReadTrace(pid, traceBefore, sample);
    ReadEmulatorTime(pid, timingBefore, sample);
    return true;
}

HANDLE PressStart() {
    std::string error;
    std::vector<sim::StartedProgram> started;
    // Exactly one program must have been started for the press; none, or more than one, counts as
    // a failure.
    if (!sim::control::Press(kDevice, "Button1", sim::Bytes(), &error, &started) ||
        started.size() != 1) {
        Fail("press: " + error);
        return nullptr;
    }
    HANDLE process = nullptr;
    // started is local and ends on return, so a duplicate handle is returned; Measure closes it
    // through WaitAndClose.
    DuplicateHandle(GetCurrentProcess(), started[0].process.get(), GetCurrentProcess(), &process, 0,
                    FALSE, DUPLICATE_SAME_ACCESS);
    return process;
}

bool Register(bool tavrin) {
    // Both applications are unregistered first, so a press starts only the one registered next.
    sim::control::UnregisterApplication("Tavrin");
    sim::control::UnregisterApplication("Relay");
    std::string error;
    bool ok = tavrin
                  ? sim::control::RegisterApplication("Tavrin", Quoted(e2e::InstalledExe()), &error)
                  : sim::control::RegisterApplication("Relay", RelayCommand(), &error);
    // Turns a failed registration into a reported failure.
    return ok || Fail(error);
}

std::string LaunchArguments() {
    std::string arguments;
    std::string error;
    // On failure, the error is reported and the arguments stay empty; the direct starts then run
    // without them.
    if (!sim::control::LaunchArguments(kDevice, "Button1", &arguments, &error)) {
        Fail(error);
    }
    return arguments;
}

struct Series {
    std::vector<Sample> ours;
    std::vector<double> reference;
};

// Runs ours and the reference in turn, so that both see the same noise.
template <typename Ours, typename Reference>
bool RunSeries(Ours ours, Reference reference, Series* series) {
    for (int run = 0; run < Runs(); ++run) {
        Sample sample;
        // In each run the reference goes first and ours second, so drift in the machine's load
        // affects both alike.
        if (!reference(&sample)) {
            return Fail(Format("run %d of the reference failed", run + 1));
        }
        series->reference.push_back(sample.totalMs);
        if (!ours(&sample)) {
            return Fail(Format("run %d of Tavrin failed", run + 1));
        }
        series->ours.push_back(sample);
    }
    return true;
}

double MedianTotal(const std::vector<Sample>& samples) {
    std::vector<double> values;
    for (const Sample& sample : samples) {
        values.push_back(sample.totalMs);
    }
    return Median(values);
}

// Subtracts the emulator's own time from each total before taking the median. A sample whose
// emulator time is -1 or zero keeps its full total.
double MedianOurShare(const std::vector<Sample>& samples) {
    std::vector<double> values;
    for (const Sample& sample : samples) {
        values.push_back(sample.totalMs - (sample.emulatorMs > 0 ? sample.emulatorMs : 0));
    }
    return Median(values);
}

// The field is chosen by a pointer to member, for example &Sample::polledWaits.
double MedianOf(const std::vector<Sample>& samples, double Sample::*field) {
    std::vector<double> values;
    for (const Sample& sample : samples) {
        values.push_back(sample.*field);
    }
    return Median(values);
}

// Each step's own duration (from the step before), medians over the runs.
void PrintSteps(const std::string& title, const std::vector<Sample>& samples) {
    PrintNote(title +
              ": start-up steps, ms (median of each step's own time; from process "
              "creation for the first)");
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> durations;
    // Step times count from process creation, so each step's own duration is its time less the
    // step before. For example, steps at 2.0, 5.5 and 6.0 ms give 2.0, 3.5 and 0.5. Steps are
    // listed in the order first seen.
    for (const Sample& sample : samples) {
        double previous = 0;
        for (const auto& step : sample.steps) {
            if (!durations.count(step.first)) {
                order.push_back(step.first);
            }
            durations[step.first].push_back(step.second - previous);
            previous = step.second;
        }
    }
    std::string line;
    for (const std::string& step : order) {
        // The first step is measured from creation itself, so it is left out of the list.
        if (step == "created") {
            continue;
        }
        line += Format("%s %.1f  ", step.c_str(), Median(durations[step]));
        // The output line is broken once it passes 90 characters.
        if (line.size() > 90) {
            PrintNote("  " + line);
            line.clear();
        }
    }
    if (!line.empty()) {
        PrintNote("  " + line);
    }
}

// The lower quartile: the cost when the machine's other load got least in
// the way, which a run can only add to.
double LowerQuartile(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    // Takes the element a quarter of the way up the sorted values; with 7 values, that is index 1,
    // the second smallest.
    return values[values.size() / 4];
}

std::vector<double> OurShares(const std::vector<Sample>& samples) {
    std::vector<double> values;
    for (const Sample& sample : samples) {
        values.push_back(sample.totalMs - (sample.emulatorMs > 0 ? sample.emulatorMs : 0));
    }
    return values;
}

// The earlier build beside the installed one, with the same files around it
// and the same file name (the instance mutexes are named after it).
bool InstallEarlier(const std::string& earlier, std::string* installed) {
    // The copy goes into a sibling folder with the same support files beside it, so both builds
    // start with the same files around them.
    std::string folder = e2e::ProgramFolder() + " (earlier)";
    SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
    for (const char* name : {"sti.dll", "ResENG.ini", "ResCHS.ini"}) {
        if (!CopyFileA((e2e::ProgramFolder() + "\\" + name).c_str(), (folder + "\\" + name).c_str(),
                       FALSE)) {
            return Fail(Format("cannot copy %s beside the earlier build", name));
        }
    }
    *installed = folder + "\\Tavrin.exe";
    // CopyFileA with FALSE overwrites a copy left from an earlier run.
    return CopyFileA(earlier.c_str(), installed->c_str(), FALSE) ||
           Fail("cannot install the earlier build " + earlier);
}

bool StartResident(HANDLE* resident, HWND* window) {
    *resident = StartProcess(Quoted(e2e::InstalledExe()) + " /HideUI");
    if (!*resident) {
        return Fail("cannot start the resident instance");
    }
    *window = e2e::WaitForWindow(kTitle, kWaitMs, GetProcessId(*resident));
    if (!*window) {
        return Fail("the resident instance did not come up");
    }
    e2e::SettleModalDialog(*window);
    return true;
}

void StopResident(HANDLE resident, HWND window) {
    // SendMessageA returns once the window has handled the exit message; the process is then
    // awaited and its handle closed.
    SendMessageA(window, kMsgExit, 0, 0);
    WaitAndClose(resident, kWaitMs);
}

}  // namespace

bool RunPressBench() {
    if (!Prepare()) {
        return false;
    }
    const std::string bare = "two bare starts";
    Series pressed, unplugged, handedOver;
    // Each lambda registers its own program before every measurement, because both series press
    // the same button.
    auto reference = [](Sample* sample) { return Register(false) && Measure(PressStart, sample); };
    auto ours = [](Sample* sample) { return Register(true) && Measure(PressStart, sample); };
    // The press series; its result decides whether the later series run at all.
    bool ok = RunSeries(ours, reference, &pressed);

    // Unplugged: no press is possible, the service's start is made directly.
    std::string arguments = LaunchArguments();
    // The service's start of command with the launch arguments.
    auto direct = [&arguments](const std::string& command) {
        // Makes one measuring lambda per command. The lambda holds the arguments by reference, and
        // those arguments live until RunPressBench returns.
        return [command, &arguments](Sample* sample) {
            return Measure([&] { return StartProcess(command + " " + arguments); }, sample);
        };
    };
    auto directReference = direct(RelayCommand());
    auto directOurs = direct(Quoted(e2e::InstalledExe()));
    auto directUser32 = direct(RelayCommand("relay_user32.exe"));
    Series user32Starts;
    std::string error;
    // Unplugging the scanner rules out presses. The direct starts of Tavrin and of the user32
    // relay are each measured against the bare relay, and then the scanner is plugged back in. The
    // && chain stops at the first failure.
    ok = ok && (sim::control::SetDeviceValue(kDevice, "Plugged", "0", &error) || Fail(error)) &&
         RunSeries(directOurs, directReference, &unplugged) &&
         RunSeries(directUser32, directReference, &user32Starts) &&
         (sim::control::SetDeviceValue(kDevice, "Plugged", "1", &error) || Fail(error));

    // The resident's monitor would intercept a press: the event process is
    // started as the service starts it.
    HANDLE resident = nullptr;
    HWND window = nullptr;
    std::vector<Sample> earlierHandOvers, laterHandOvers;
    std::vector<double> earlierRelay;
    // Each hand-over beside both references in the same run, with the same
    // resident: the relay that loads user32 measured in another series saw
    // another load, which moved the ratio by half.
    std::vector<double> handOverRelay;
    // Tavrin is registered and the resident is started once; every hand-over run uses that same
    // resident.
    if (ok && Register(true) && StartResident(&resident, &window)) {
        for (int run = 0; ok && run < Runs(); ++run) {
            Sample bareStarts, relay, handOver;
            // Each run starts the bare relay, then the relay loading user32, then Tavrin, in that
            // order.
            ok = (directReference(&bareStarts) && directUser32(&relay) && directOurs(&handOver)) ||
                 Fail(Format("run %d of the hand-over failed", run + 1));
            handedOver.reference.push_back(bareStarts.totalMs);
            handOverRelay.push_back(relay.totalMs);
            handedOver.ours.push_back(handOver);
        }
        char earlier[MAX_PATH] = "";
        // The earlier build is measured only when the variable is set and its value fits the
        // buffer; GetEnvironmentVariableA returns the needed size, at least the buffer's, when it
        // does not fit.
        DWORD length = GetEnvironmentVariableA(kEarlierVariable, earlier, sizeof(earlier));
        std::string installed;
        if (ok && length > 0 && length < sizeof(earlier) && InstallEarlier(earlier, &installed)) {
            auto directEarlier = direct(Quoted(installed));
            // Each run starts the relay, then both builds, in turns first.
            for (int run = 0; ok && run < Runs(); ++run) {
                Sample relay, before, after;
                // Odd runs start this build first and even runs the earlier one, so neither build
                // always comes right after the relay.
                ok = directUser32(&relay) &&
                     (run % 2 ? directOurs(&after) && directEarlier(&before)
                              : directEarlier(&before) && directOurs(&after));
                earlierRelay.push_back(relay.totalMs);
                earlierHandOvers.push_back(before);
                laterHandOvers.push_back(after);
            }
        }
        // The resident is stopped once the loops are done, whatever their outcome.
        StopResident(resident, window);
    } else {
        ok = false;
    }
    // Cleanup runs before ok is checked, so a failed run still resets the machine and removes the
    // work folder.
    Cleanup();
    if (!ok) {
        return false;
    }

    PrintSection(Format("1. Button press to capture program started (medians of %d runs)", Runs()));
    double pressedRef = Median(pressed.reference);
    PrintRow({"event process alone, emulated Brisko (press)", MedianTotal(pressed.ours), "ms",
              bare + " (press)", pressedRef, "", 0});
    // Met when our share is at most 1.5 times the two bare starts; for example, 30 ms against 25
    // ms is 1.2x and met.
    PrintRow({"  our share (emulator's own time taken out)", MedianOurShare(pressed.ours), "ms",
              bare + " (press)", pressedRef, "<= 1.5x", 1.5});
    PrintRow({Format("  the emulator's own time in the event process (%.0f calls)",
                     MedianOf(pressed.ours, &Sample::emulatorCalls)),
              MedianOf(pressed.ours, &Sample::emulatorMs), "ms", bare + " (press)", pressedRef, "",
              0});
    PrintRow({"event process alone, scanner unplugged", MedianTotal(unplugged.ours), "ms",
              bare + " (direct)", Median(unplugged.reference), "<= 1.5x", 1.5});
    PrintRow({Format("  the emulator's own time in it (%.0f calls)",
                     MedianOf(unplugged.ours, &Sample::emulatorCalls)),
              MedianOf(unplugged.ours, &Sample::emulatorMs), "ms", bare + " (direct)",
              Median(unplugged.reference), "", 0});
    PrintRow({"  for comparison: relay loading user32 + bare start", MedianTotal(user32Starts.ours),
              "ms", bare + " (direct)", Median(user32Starts.reference), "", 0});
    PrintRow({"  event process alone, unplugged, against that", MedianTotal(unplugged.ours), "ms",
              "relay with user32 (direct)", MedianTotal(user32Starts.ours), "", 0});
    double handOverRef = Median(handedOver.reference);
    PrintRow({"hand-over to a resident instance (message 1428)", MedianTotal(handedOver.ours), "ms",
              bare + " (direct)", handOverRef, "<= 1.3x", 1.3});
    PrintRow({"  our share (the event process's emulator time out)",
              MedianOurShare(handedOver.ours), "ms", bare + " (direct)", handOverRef, "", 0});
    // The relay figure comes from the same runs as the hand-overs.
    PrintRow({"  our share against the relay loading user32", MedianOurShare(handedOver.ours), "ms",
              "relay with user32 (direct)", Median(handOverRelay), "<= 1.2x", 1.2});

    PrintRow({"  waits for another thread per press: signalled",
              MedianOf(pressed.ours, &Sample::signalledWaits), "", "", 0, "", 0});
    // The "0" is goal text only; the row has no reference, so no ratio is checked.
    PrintRow({"  polled waits per press", MedianOf(pressed.ours, &Sample::polledWaits), "", "", 0,
              "0", 0});
    PrintRow({"  polled waits per hand-over (event process)",
              MedianOf(handedOver.ours, &Sample::polledWaits), "", "", 0, "0", 0});

    if (!earlierHandOvers.empty()) {
        double relay = Median(earlierRelay);
        std::vector<double> before = OurShares(earlierHandOvers);
        std::vector<double> after = OurShares(laterHandOvers);
        std::vector<double> differences;
        // Each run's earlier build is paired with the same run's later build, and the median is
        // then taken over these differences.
        for (size_t i = 0; i < before.size(); ++i) {
            differences.push_back(after[i] - before[i]);
        }
        PrintRow({"hand-over, our share: this build", Median(after), "ms",
                  "relay with user32 (direct)", relay, "<= 1.2x", 1.2});
        PrintRow({"hand-over, our share: the earlier build", Median(before), "ms",
                  "relay with user32 (direct)", relay, "<= 1.2x", 1.2});
        PrintRow({"  lower quartiles: this build", LowerQuartile(after), "ms", "the earlier build",
                  LowerQuartile(before), "", 0});
        PrintRow({"  this build less the earlier, run by run (median)", Median(differences), "ms",
                  "", 0, "", 0});
    }

    // Printed after all measuring is done, from the steps each Sample collected from the trace
    // file.
    PrintSection("2. Where the time goes (TAVRIN_TRACE)");
    PrintSteps("event process alone, emulated Brisko", pressed.ours);
    PrintSteps("event process alone, scanner unplugged", unplugged.ours);
    PrintSteps("event process handing over", handedOver.ours);
    if (!earlierHandOvers.empty()) {
        PrintSteps("event process handing over, this build (beside the earlier)", laterHandOvers);
        PrintSteps("event process handing over, the earlier build", earlierHandOvers);
    }
    return true;
}

}  // namespace bench
