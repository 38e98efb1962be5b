// The resident's window while it waits for the scanner: the longest time a
// message sent every 50 ms waits for its answer, during an arrival whose
// scanner never answers, an arrival that answers on the third attempt, a
// push to a scanner another program holds and a push to a free scanner; and
// the waits of a push in this process that woke to find their condition
// unmet (polled waits).

#include "bench/benches.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "device/transport.h"
#include "frame/step_trace.h"
#include "jobs/settings_push.h"
#include "models/model_types.h"
#include "scanner/identify_model.h"
#include "panel/panel_messages.h"
#include "panel/panel_renderer.h"
#include "settings/settings.h"
#include "settings/job_table.h"
#include "texts/language.h"
#include "sim/sim_control.h"
#include "tests/support/answer_probe.h"
#include "tests/e2e/driver/e2e_driver.h"
#include "ui/window_messages.h"

namespace bench {

namespace {

// This one timeout serves the window's start, each arrival, the answer probe, the wait for the
// helper and each push.
constexpr DWORD kWaitMs = 20000;
constexpr char kTitle[] = "Tavrin Panel";
constexpr char kBrisko[] = "brisko";
// Name of a manual-reset event that the lock helper signals once it holds the scanner.
constexpr char kReadyEvent[] = "TavrinWindowBenchReady";
constexpr DWORD kHoldMs = 1500;
constexpr double kGoalMs = 250;
// Limits the arrival runs and held-scanner runs to min(Runs(), 3); the free-scanner push uses the
// full Runs().
constexpr int kSlowRuns = 3;  // an arrival that never answers takes seconds

bool Fail(const std::string& what) {
    std::fprintf(stderr, "window bench: %s\n", what.c_str());
    return false;
}

// Checks the condition first, then sleeps 20 ms between checks. With a 20,000 ms timeout, done()
// is called up to 1,001 times. The real time spent is longer, because the sleeps and the
// predicate's own time are not counted.
template <typename Predicate>
bool WaitUntil(DWORD timeoutMs, Predicate done) {
    for (DWORD waited = 0;; waited += 20) {
        if (done()) {
            return true;
        }
        if (waited >= timeoutMs) {
            return false;
        }
        Sleep(20);
    }
}

// Counts the captured SCSI entries of the emulated device whose cdb field starts with the six
// characters tested below; each one is a push that reached the scanner.
size_t Pushes() {
    std::vector<sim::CaptureEntry> entries;
    sim::control::ReadCapture(&entries, false);
    size_t pushes = 0;
    for (const sim::CaptureEntry& entry : sim::control::EntriesOf(entries, "scsi", kBrisko)) {
        pushes += entry.Field("cdb").compare(0, 6, "e100bb") == 0 ? 1 : 0;
    }
    return pushes;
}

// Counts the "list" entries recorded since the last ClearCapture, one per attempt to find the
// scanner.
size_t IdentificationsSinceClear() {
    std::vector<sim::CaptureEntry> entries;
    sim::control::ReadCapture(&entries, false);
    return sim::control::EntriesOf(entries, "list").size();
}

bool WriteScenario(std::string* error) {
    sim::DeviceConfig brisko;
    brisko.id = kBrisko;
    brisko.product = "Brisko 2100";
    brisko.deviceDescription = "Brisko";
    brisko.usbVendorId = 0x0B7F;  // arrival messages name the USB ids
    brisko.usbProductId = 0x0011;
    sim::Scenario scenario;
    scenario.devices = {brisko};
    return sim::control::WriteScenario(scenario, error);
}

// Sets up one group "Invoices" with one enabled job. Any failed write fails the whole setup, but
// only WriteScenario fills error.
bool Prepare(const std::string& root) {
    e2e::RemoveTree(root);
    SHCreateDirectoryExA(nullptr, root.c_str(), nullptr);
    SetEnvironmentVariableA("TAVRIN_SIM_DIR", (root + "\\sim").c_str());
    sim::control::Reset();
    e2e::ResetMachine();
    if (!e2e::InstallProgram()) {
        return Fail("cannot install Tavrin.exe");
    }
    SHCreateDirectoryExA(nullptr, e2e::SettingsFolder().c_str(), nullptr);
    std::string jobs = e2e::SettingsFolder() + "\\ScanButton.ini";
    std::string error;
    if (!e2e::WriteIni(e2e::ConfigFile(), "AppData", "Setting", "1") ||
        !e2e::WriteIni(jobs, "LCD Group", "G1", "Invoices") ||
        !e2e::WriteIni(jobs, "LCD Job", "G1-1", "Colour A4") ||
        !e2e::WriteIni(jobs, "LCD Enable", "G1-1", "1") || !WriteScenario(&error)) {
        return Fail("cannot write the settings or the scenario " + error);
    }
    return true;
}

// The scanner leaves and arrives again answering as `fault` says; the probe
// runs until done() holds.
template <typename Done>
bool Arrival(HWND window, const std::string& fault, Done done, double* longestMs) {
    // The capture is cleared before the scanner is plugged back in, so the done() counts start at
    // zero. The probe starts before Plug, so it spans the whole arrival.
    std::string error;
    if (!sim::control::Unplug(kBrisko, true, &error) ||
        !sim::control::SetFault(kBrisko, 1, fault, &error) || !sim::control::ClearCapture()) {
        return Fail(error);
    }
    AnswerProbe probe(window, kWaitMs);
    if (!sim::control::Plug(kBrisko, true, &error)) {
        return Fail(error);
    }
    // longestMs is written and the faults are cleared even when the arrival times out.
    bool finished = WaitUntil(kWaitMs, done);
    *longestMs = probe.Stop();
    sim::control::ClearFaults(kBrisko, &error);
    return finished || Fail("the arrival did not end: " + fault);
}

// A mode command; with `holdMs`, another program holds the scanner from
// before it for that long.
bool ModeCommand(HWND window, UINT command, DWORD holdMs, double* longestMs) {
    // The event exists, unsignalled, before the helper starts, so its signal cannot be missed. The
    // command is posted only after the helper holds the scanner. When holdMs is 0, the event is
    // created and closed unused.
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, kReadyEvent);
    HANDLE helper = nullptr;
    if (holdMs) {
        helper = StartProcess(Format("\"%s\\sim_test_helper.exe\" lock-for 0000 %lu %s",
                                     BinFolder().c_str(), static_cast<unsigned long>(holdMs),
                                     kReadyEvent));
        if (!helper || WaitForSingleObject(ready, kWaitMs) != WAIT_OBJECT_0) {
            CloseHandle(ready);
            return Fail("the lock holder did not get going");
        }
    }
    CloseHandle(ready);
    // The capture is cleared after the lock is taken, so Pushes counts only this command's push.
    sim::control::ClearCapture();
    AnswerProbe probe(window, kWaitMs);
    PostMessageA(window, WM_COMMAND, command, 0);
    // The helper is allowed kWaitMs plus its hold time to end.
    if (helper && !WaitAndClose(helper, kWaitMs + holdMs)) {
        return Fail("the lock holder did not end");
    }
    bool pushed = WaitUntil(kWaitMs, [] { return Pushes() >= 1; });
    *longestMs = probe.Stop();
    return pushed || Fail("no push arrived");
}

// Pushes in this process on the emulator: the polled and signalled waits
// per push.
bool CountPushWaits(double* polled, double* signalled) {
    // Uses the job file Prepare wrote, with the one-push setting, and pushes directly in this
    // process rather than through the resident.
    std::string english = e2e::SourceDir() + "\\lang\\ResENG.ini";
    SettingsState settings;
    if (!PathCopy(Language().languageFile, english.c_str()) ||
        !PathCopy(Language().systemLanguageFile, english.c_str()) ||
        !PathCopy(settings.jobFile, (e2e::SettingsFolder() + "\\ScanButton.ini").c_str())) {
        return Fail("path too long");
    }
    settings.record.Setting = kOnePush;
    JobsState jobs;
    auto drawing = std::make_unique<PanelDrawing>();
    PreparePanelFont(GetACP(), drawing->renderer.font);
    uint32_t availability = 0;
    TransportInit(&availability, kTransportStillImage);
    // The counters are read before the pushes and subtracted after them. For example, 12 polled
    // waits over 4 runs give 3.0. After a failed push, the sum is still divided by Runs().
    long long polledBefore = WaitCount(WaitKind::kPolled);
    long long signalledBefore = WaitCount(WaitKind::kSignalled);
    bool ok = true;
    for (int i = 0; i < Runs() && ok; ++i) {
        ok = PushSettingsToScanner(kPushAll, settings, jobs, GetUserDefaultLangID(), *drawing)
                 .result == PushResult::kSent;
    }
    *polled = static_cast<double>(WaitCount(WaitKind::kPolled) - polledBefore) / Runs();
    *signalled = static_cast<double>(WaitCount(WaitKind::kSignalled) - signalledBefore) / Runs();
    TransportShutdown();
    return ok || Fail("a push in the bench process did not reach the panel");
}

}  // namespace

bool RunWindowBench() {
    std::string root = WorkFolder() + "\\window";
    if (!Prepare(root)) {
        return false;
    }
    // The resident is started hidden, and its window is found by title within this process id
    // only.
    HANDLE resident = StartProcess("\"" + e2e::InstalledExe() + "\" /HideUI");
    HWND window = resident ? e2e::WaitForWindow(kTitle, kWaitMs, GetProcessId(resident)) : nullptr;
    if (!window) {
        if (resident) {
            CloseHandle(resident);
        }
        return Fail("the resident did not come up");
    }
    e2e::SettleModalDialog(window);

    std::vector<double> never, third, held, free;
    bool ok = true;
    // Each slow run does three things in order: an arrival that never answers, ended after 30
    // scanner listings; an arrival that ends at its first push; and a push while the helper holds
    // the scanner.
    for (int run = 0; run < std::min(Runs(), kSlowRuns) && ok; ++run) {
        double ms = 0;
        // Thirty attempts: the capture lists the scanners once per attempt.
        ok = Arrival(
            window, "cdb=12 fail 0x80004005", [] { return IdentificationsSinceClear() >= 30; },
            &ms);
        never.push_back(ms);
        // Let the last attempt and the retry timer's first try pass.
        Sleep(1500);
        // "times=2" limits the same fault to two failures, matching the row for an arrival that
        // answers on the third attempt.
        ok = ok && Arrival(
                       window, "cdb=12 fail 0x80004005 times=2", [] { return Pushes() >= 1; }, &ms);
        third.push_back(ms);
        ok = ok && ModeCommand(window, kCmdModeTouchFree, kHoldMs, &ms);
        held.push_back(ms);
    }
    for (int run = 0; run < Runs() && ok; ++run) {
        double ms = 0;
        // Even runs send touch-free and odd runs send one-push: run 0 is touch-free and run 1 is
        // one-push, so each command changes the mode.
        ok = ModeCommand(window, run % 2 ? kCmdModeOnePush : kCmdModeTouchFree, 0, &ms);
        free.push_back(ms);
    }
    // SendMessageA returns only after the resident has handled the exit message; the process is
    // then waited for.
    SendMessageA(window, kMsgExit, 0, 0);
    WaitAndClose(resident, kWaitMs);

    double polled = 0;
    double signalled = 0;
    // Runs only after the resident has ended, so this process and the resident never push at the
    // same time.
    ok = ok && CountPushWaits(&polled, &signalled);
    if (ok) {
        PrintSection(
            Format("5. The window's longest answer to a message sent every 50 ms "
                   "(medians of %d runs; %d for the free push)",
                   std::min(Runs(), kSlowRuns), Runs()));
        std::string line = Format("%.0f ms line", kGoalMs);
        PrintRow({"arrival, scanner never answers (30 attempts)", Median(never), "ms", line,
                  kGoalMs, "<= 1x", 1});
        PrintRow({"arrival, scanner answers on the third attempt", Median(third), "ms", line,
                  kGoalMs, "<= 1x", 1});
        PrintRow({Format("push, scanner held %lu ms by another program",
                         static_cast<unsigned long>(kHoldMs)),
                  Median(held), "ms", line, kGoalMs, "<= 1x", 1});
        PrintRow(
            {"push, free scanner (one command: its length)", Median(free), "ms", "", 0, "", 0});
        PrintRow({"polled waits per push (in the bench process)", polled, "", "", 0, "= 0", 0});
        PrintNote(Format("signalled waits per push %.1f; polled %.1f (goal 0)", signalled, polled));
    }
    // Clean-up runs whether or not the bench succeeded.
    e2e::ResetMachine();
    sim::control::Reset();
    e2e::RemoveTree(root);
    return ok;
}

}  // namespace bench
