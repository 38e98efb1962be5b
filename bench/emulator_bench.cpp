// The scanner emulator: time per emulated command and per identification,
// against the floor of any call that works on shared files, one small file
// opened, read and closed.

#include "bench/benches.h"

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "device/transport.h"
#include "frame/step_trace.h"
#include "models/model_types.h"
#include "scanner/identify_model.h"
#include "sim/sim_control.h"
#include "tests/e2e/driver/e2e_driver.h"
#include "tests/sim/sti_client.h"

namespace bench {

namespace {

// Each run times this many calls in a row and divides by the count, so a run's figure is the mean
// per call.
constexpr int kCalls = 20;  // calls per run
constexpr int kIdentifications = 5;
// Sizes the fill buffer, the write command and the bytes sent for each image part.
constexpr uint32_t kImagePartBytes = 16384;

// Reports on standard error and returns false, so callers can write "return Fail(...)".
bool Fail(const std::string& what) {
    std::fprintf(stderr, "emulator bench: %s\n", what.c_str());
    return false;
}

// Milliseconds per call of action, the median over the runs.
template <typename Action>
double MsPerCall(int calls, Action action, bool* ok) {
    std::vector<double> runs;
    // Both loops end as soon as an action fails; the caller checks ok before printing anything.
    for (int run = 0; run < Runs() && *ok; ++run) {
        double begin = NowMs();
        for (int i = 0; i < calls && *ok; ++i) {
            *ok = action();
        }
        runs.push_back((NowMs() - begin) / calls);
    }
    return Median(runs);
}

bool ReadSmallFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    char buffer[1024];
    DWORD read = 0;
    // Succeeds only when a full kilobyte comes back, so a short or missing file counts as a failed
    // call.
    bool ok = ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read == sizeof(buffer);
    CloseHandle(file);
    return ok;
}

// Only the HRESULT of the pass-through decides success.
bool Good(const simtest::PassResult& result) {
    return SUCCEEDED(result.hr);
}

}  // namespace

bool RunEmulatorBench() {
    std::string root = WorkFolder() + "\\emulator";
    // Removing the tree first keeps an earlier run's files, including an old scenario, from
    // carrying over.
    e2e::RemoveTree(root);
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    CreateDirectoryA(root.c_str(), nullptr);
    // The emulator is pointed at its own folder before its state is reset and the scenario is
    // written.
    SetEnvironmentVariableA("TAVRIN_SIM_DIR", (root + "\\sim").c_str());
    sim::control::Reset();
    std::string error;
    if (!InstallBrisko(&error)) {
        return Fail(error);
    }
    std::string smallFile = root + "\\small.bin";
    // The reference file: one kilobyte, written once here and then read back in each timed call.
    std::vector<char> kilobyte(1024, 'x');
    HANDLE file = CreateFileA(smallFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (file == INVALID_HANDLE_VALUE) {
        return Fail("cannot write " + smallFile);
    }
    WriteFile(file, kilobyte.data(), 1024, &written, nullptr);
    CloseHandle(file);

    bool ok = true;
    // The floor every emulated call is measured against: one small file opened, read and closed.
    double fileMs = MsPerCall(
        kCalls, [&] { return ReadSmallFile(smallFile); }, &ok);
    double testUnitReadyMs = 0, inquiryMs = 0, imagePartMs = 0, identifyMs = 0;
    {
        simtest::StiLibrary library;
        simtest::ComPtr<IStiDevice> device;
        // The device is locked once for all three timings and unlocked at the end of the block; a
        // failure to open or lock ends the bench.
        if (!library.ok() || FAILED(library.Create(simtest::InternalName(), device.out())) ||
            FAILED(device->LockDevice(30000))) {
            return Fail("cannot open the emulated scanner");
        }
        using simtest::Dir;
        using simtest::Form;
        testUnitReadyMs = MsPerCall(
            kCalls,
            [&] {
                return Good(simtest::PassThrough(device.get(), Form::kNative,
                                                 simtest::TestUnitReadyCdb(), Dir::kNone, 0));
            },
            &ok);
        inquiryMs = MsPerCall(
            kCalls,
            [&] {
                // Reads 0x60, or 96, bytes back, as the row's label states.
                return Good(simtest::PassThrough(device.get(), Form::kNative, simtest::InquiryCdb(),
                                                 Dir::kIn, 0x60));
            },
            &ok);
        simtest::Bytes part(kImagePartBytes, 0x5A);
        imagePartMs = MsPerCall(
            kCalls,
            [&] {
                return Good(simtest::PassThrough(device.get(), Form::kNative,
                                                 simtest::VendorWriteCdb(0xB5, 1, kImagePartBytes),
                                                 Dir::kOut, kImagePartBytes, part));
            },
            &ok);
        device->UnLockDevice();
    }
    uint32_t availability = 0;
    // The transport is brought up only for the identification timing and is shut down before
    // cleanup.
    TransportInit(&availability, kTransportStillImage);
    // The wait counters are cumulative, so the values taken here are subtracted afterwards.
    long long signalledBefore = WaitCount(WaitKind::kSignalled);
    long long polledBefore = WaitCount(WaitKind::kPolled);
    identifyMs = MsPerCall(
        kIdentifications,
        [] {
            Identification found = IdentifyModel();
            return found.answered && found.model == kModelWidePanel;
        },
        &ok);
    // Divides by every identification made across all runs; for example, 5 per run over 7 runs
    // gives 35.
    double identifications = static_cast<double>(kIdentifications * Runs());
    double signalledWaits = (WaitCount(WaitKind::kSignalled) - signalledBefore) / identifications;
    double polledWaits = (WaitCount(WaitKind::kPolled) - polledBefore) / identifications;
    TransportShutdown();
    sim::control::Reset();
    e2e::RemoveTree(root);
    // The failure is reported only after shutdown and cleanup, so those steps run in either case.
    if (!ok) {
        return Fail("an emulated call failed");
    }
    PrintSection(Format("6. The emulator, per call (medians of %d runs)", Runs()));
    const std::string reference = "1 KB file open+read+close";
    // Every row's reference is the file floor; no goal ratio is set, so the met column stays
    // empty.
    PrintRow({"TEST UNIT READY", testUnitReadyMs, "ms", reference, fileMs, "", 0});
    PrintRow({"INQUIRY, 96 bytes in", inquiryMs, "ms", reference, fileMs, "", 0});
    PrintRow({"image part write, 16 KB out", imagePartMs, "ms", reference, fileMs, "", 0});
    PrintRow({"identification (list, probe, open, monitor, reads)", identifyMs, "ms", reference,
              fileMs, "", 0});
    PrintRow(
        {"  waits for the worker per identification: signalled", signalledWaits, "", "", 0, "", 0});
    // The "0" is printed as goal text only; with goalRatio 0, no yes or NO is worked out.
    PrintRow({"  polled waits per identification", polledWaits, "", "", 0, "0", 0});
    return true;
}

}  // namespace bench
