// The scanner's panel kept up to date by the real program on the emulated
// scanner: the push at start-up, after every settings change, on arrival,
// on resume and from the retry timer, checked in the scanner's panel memory
// and in the emulator's capture; and a button press that reaches the
// resident program through its event monitor.

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/window_messages.h"
#include "sim/sim_control.h"
#include "tests/e2e/driver/e2e_driver.h"
#include "tools/recorder/recorder_log.h"

using namespace e2e;

namespace {

constexpr DWORD kWaitMs = 20000;
constexpr char kTitle[] = "Tavrin Panel";
constexpr char kBrisko[] = "brisko";
constexpr char kRetryLine[] = "GetMachineID() retry\n";

// Format A (model type 11): 19 message images, then the group and job lines
// of each group, 256 bytes each.
size_t FormatALineAt(int group, int line) {
    return 256 * (19 + 11 * group + line);
}

bool IsBlank(const sim::Bytes& bytes, size_t at, size_t length) {
    return std::all_of(bytes.begin() + at, bytes.begin() + at + length,
                       [](uint8_t byte) { return byte == 0; });
}

sim::Bytes Slice(const sim::Bytes& bytes, size_t at, size_t length) {
    return sim::Bytes(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + length));
}

sim::Bytes JobMapOfSampleJobs() {
    sim::Bytes map(20, 0);
    map[0] = 0x82;  // group 1: a job, job 10
    map[1] = 0x01;  // job 1
    return map;
}

class PanelPushTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(PrepareTestMachine("tavrin-push-e2e", &m_root, &why)) << why;
        ASSERT_TRUE(FileExists(ProgramFolder() + "\\sti.dll")) << "the emulator is not installed";
        ASSERT_EQ(0, SHCreateDirectoryExA(nullptr, SettingsFolder().c_str(), nullptr));
        WriteSampleJobs();
    }

    void TearDown() override {
        if (m_resident.Running() && m_window) {
            SendMessageA(m_window, kMsgExit, 0, 0);
            DWORD code = 99;
            EXPECT_TRUE(m_resident.WaitForExit(kWaitMs, &code));
            EXPECT_EQ(0u, code);
        }
        ResetMachine();
        sim::control::Reset();
        SetEnvironmentVariableA(recorder::kLogVariable, nullptr);
        RemoveTree(m_root);
    }

    // Group 1 with jobs 1 and 10, group 2 named but empty.
    static void WriteSampleJobs() {
        std::string jobs = SettingsFolder() + "\\ScanButton.ini";
        ASSERT_TRUE(WriteIni(jobs, "LCD Group", "G1", "Invoices"));
        ASSERT_TRUE(WriteIni(jobs, "LCD Group", "G2", "Contracts"));
        ASSERT_TRUE(WriteIni(jobs, "LCD Job", "G1-1", "Colour A4"));
        ASSERT_TRUE(WriteIni(jobs, "LCD Job", "G1-10", "Tenth job"));
        ASSERT_TRUE(WriteIni(jobs, "LCD Enable", "G1-1", "1"));
        ASSERT_TRUE(WriteIni(jobs, "LCD Enable", "G1-10", "1"));
        ASSERT_TRUE(WriteIni(ConfigFile(), "AppData", "Setting", "1"));
    }

    // A scanner of the family as its driver installs it: the model's name as
    // driver description, its USB identifiers in the interface path.
    static sim::DeviceConfig Scanner(const std::string& id, const std::string& product,
                                     uint16_t usbProductId) {
        sim::DeviceConfig device;
        device.id = id;
        device.product = product;
        device.deviceDescription = product.substr(0, product.find(' '));
        device.usbVendorId = 0x0B7F;
        device.usbProductId = usbProductId;
        return device;
    }

    static void Install(const std::vector<sim::DeviceConfig>& devices) {
        sim::Scenario scenario;
        scenario.devices = devices;
        std::string error;
        ASSERT_TRUE(sim::control::WriteScenario(scenario, &error)) << error;
        ASSERT_TRUE(sim::control::ClearCapture());
    }
    static void InstallBrisko() { Install({Scanner(kBrisko, "Brisko 2100", 0x0011)}); }

    void StartResident(const std::string& arguments = "/HideUI") {
        ASSERT_TRUE(StartTavrin(m_resident, arguments));
        m_window = WaitForWindow(kTitle, kWaitMs, m_resident.Id());
        ASSERT_NE(m_window, nullptr) << "the resident program did not come up" << CaptureText();
        SettleModalDialog(m_window);
    }

    static std::string CaptureText() {
        std::string text;
        sim::control::ReadCaptureText(&text);
        return "\ncapture:\n" + text;
    }

    static sim::control::PanelState Panel(const std::string& device = kBrisko) {
        sim::control::PanelState panel;
        std::string error;
        EXPECT_TRUE(sim::control::ReadPanel(device, &panel, &error)) << error;
        return panel;
    }

    // The writes (E1h) the scanner received since the capture was cleared,
    // as their data codes ("b5", "b9", ...).
    static std::vector<std::string> Writes(const std::string& device = kBrisko) {
        std::vector<sim::CaptureEntry> entries;
        sim::control::ReadCapture(&entries, false);
        std::vector<std::string> writes;
        for (const sim::CaptureEntry& entry : sim::control::EntriesOf(entries, "scsi", device)) {
            std::string cdb = entry.Field("cdb");
            if (cdb.compare(0, 2, "e1") == 0) {
                writes.push_back(cdb.substr(4, 2));
            }
        }
        return writes;
    }
    // Pushes end with the button-mode flag: how many arrived.
    static size_t Pushes(const std::string& device = kBrisko) {
        std::vector<std::string> writes = Writes(device);
        return std::count(writes.begin(), writes.end(), "bb");
    }
    static bool WaitForPushes(size_t count, DWORD timeoutMs = kWaitMs) {
        return WaitUntil(timeoutMs, [count] { return Pushes() >= count; });
    }
    // Nothing more arrives within a while.
    static void ExpectNoFurtherPush(size_t count, const char* why) {
        Sleep(1500);
        EXPECT_EQ(count, Pushes()) << why << CaptureText();
    }

    // The resident knows the scanner, which is unplugged and plugged in
    // again with its arrival message, answering as `fault` says.
    void ArriveWithFault(const std::string& fault) {
        InstallBrisko();
        StartResident();
        std::string error;
        ASSERT_TRUE(sim::control::Unplug(kBrisko, true, &error)) << error;
        ASSERT_TRUE(sim::control::SetFault(kBrisko, 1, fault, &error)) << error;
        ASSERT_TRUE(sim::control::ClearCapture());
        ASSERT_TRUE(sim::control::Plug(kBrisko, true, &error)) << error;
    }

    size_t RetryLines(DebugOutput& output) {
        std::vector<std::string> lines = output.Lines(m_resident.Id());
        return std::count(lines.begin(), lines.end(), std::string(kRetryLine));
    }

    std::string m_root;
    Process m_resident;
    HWND m_window = nullptr;
};

TEST_F(PanelPushTest, TheStartUpPushLandsInTheScannersPanelMemory) {
    InstallBrisko();
    StartResident();
    // The push runs before the window exists.
    EXPECT_EQ((std::vector<std::string>{"b5", "b5", "b5", "b0", "b9", "bb"}), Writes())
        << CaptureText();
    sim::control::PanelState panel = Panel();
    EXPECT_EQ((std::vector<uint32_t>{4864, 14080, 14336}), panel.imageParts);
    ASSERT_EQ(33280u, panel.images.size());
    EXPECT_EQ(1024u, panel.extraImages.size());
    EXPECT_TRUE(panel.jobMap == JobMapOfSampleJobs());
    EXPECT_TRUE(panel.buttonMode == (sim::Bytes{1, 0}));
    EXPECT_FALSE(IsBlank(panel.images, 0, 256)) << "the first message is drawn";
    EXPECT_FALSE(IsBlank(panel.images, FormatALineAt(0, 0), 256)) << "group 1's line";
    EXPECT_FALSE(IsBlank(panel.images, FormatALineAt(0, 1), 256)) << "job 1's line";
    EXPECT_FALSE(IsBlank(panel.images, FormatALineAt(0, 2), 256))
        << "a job without a name still shows its label";
    EXPECT_FALSE(IsBlank(panel.images, FormatALineAt(1, 0), 256)) << "group 2's line";
}

TEST_F(PanelPushTest, ADrawnOnlyModelGetsTheJobMapAndFlagAlone) {
    Install({Scanner("velonix", "Velonix 40", 0x0021)});
    StartResident();
    EXPECT_EQ((std::vector<std::string>{"b9", "bb"}), Writes("velonix")) << CaptureText();
    sim::control::PanelState panel = Panel("velonix");
    EXPECT_TRUE(panel.images.empty());
    EXPECT_TRUE(panel.jobMap == JobMapOfSampleJobs());
}

TEST_F(PanelPushTest, EveryChangeOfTheSettingsPushesAgain) {
    InstallBrisko();
    StartResident("");
    ASSERT_TRUE(WaitForVisibility(m_window, true, kWaitMs));
    sim::Bytes messages = Slice(Panel().images, 0, 4864);

    struct Change {
        const char* what;
        std::function<void(HWND)> make;
        sim::Bytes buttonMode;
        bool jobsShown;
    };
    const Change changes[] = {
        {"OK",
         [](HWND w) { SendMessageA(w, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); },
         {1, 0},
         true},
        {"mode touch-free",
         [](HWND w) { SendMessageA(w, WM_COMMAND, kCmdModeTouchFree, 0); },
         {0, 0},
         true},
        {"mode not used",
         [](HWND w) { SendMessageA(w, WM_COMMAND, kCmdModeNotUsed, 0); },
         {1, 0},
         false},
        {"message 2304", [](HWND w) { SendMessageA(w, kMsgRequestPush, 0, 0); }, {1, 0}, false},
        {"mode one-push",
         [](HWND w) { SendMessageA(w, WM_COMMAND, kCmdModeOnePush, 0); },
         {1, 0},
         true},
        {"message 1393", [](HWND w) { PostMessageA(w, kMsgPushJobs, 0, 0); }, {1, 0}, true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        ASSERT_TRUE(sim::control::ClearCapture());
        change.make(m_window);
        ASSERT_TRUE(WaitForPushes(1)) << "no push arrived" << CaptureText();
        EXPECT_EQ((std::vector<std::string>{"b5", "b5", "b5", "b0", "b9", "bb"}), Writes());
        sim::control::PanelState panel = Panel();
        EXPECT_TRUE(panel.buttonMode == change.buttonMode);
        EXPECT_TRUE(panel.jobMap == (change.jobsShown ? JobMapOfSampleJobs() : sim::Bytes(20, 0)));
        EXPECT_EQ(!change.jobsShown, IsBlank(panel.images, FormatALineAt(0, 1), 256))
            << "job 1's line follows the mode";
        EXPECT_TRUE(Slice(panel.images, 0, 4864) == messages)
            << "the messages are sent again as they were drawn";
    }
}

TEST_F(PanelPushTest, RemovalForgetsTheScannerAndArrivalPushesAgainOnce) {
    InstallBrisko();
    StartResident();
    std::string error;
    ASSERT_TRUE(sim::control::ClearCapture());
    ASSERT_TRUE(sim::control::Unplug(kBrisko, true, &error)) << error;
    SendMessageA(m_window, WM_COMMAND, kCmdModeTouchFree, 0);
    ExpectNoFurtherPush(0, "after the removal no scanner is known, so a change pushes nothing");

    ASSERT_TRUE(sim::control::Plug(kBrisko, true, &error)) << error;
    ASSERT_TRUE(WaitForPushes(1)) << "the arrival should push" << CaptureText();
    sim::control::PanelState panel = Panel();
    EXPECT_EQ(33280u, panel.images.size()) << "the unplugged scanner forgot its panel";
    EXPECT_TRUE(panel.buttonMode == (sim::Bytes{0, 0})) << "the mode chosen meanwhile";

    ASSERT_TRUE(sim::control::Plug(kBrisko, true, &error)) << error;
    ExpectNoFurtherPush(1, "the same model arriving again pushes nothing");
}

TEST_F(PanelPushTest, AnArrivalThatAnswersOnTheThirdAttemptIsPushedAfterTwoRetries) {
    DebugOutput output;
    ASSERT_TRUE(output.ok());
    // The scanner does not answer INQUIRY twice, then does.
    ArriveWithFault("cdb=12 fail 0x80004005 times=2");
    ASSERT_TRUE(WaitForPushes(1)) << CaptureText();
    EXPECT_EQ(2u, RetryLines(output)) << CaptureText();
}

TEST_F(PanelPushTest, AnArrivalThatNeverAnswersLeavesItToTheRetryTimer) {
    DebugOutput output;
    ASSERT_TRUE(output.ok());
    ArriveWithFault("cdb=12 fail 0x80004005");
    ASSERT_TRUE(WaitUntil(60000, [&] { return RetryLines(output) >= 30; }));
    ExpectNoFurtherPush(0, "a scanner that does not answer gets nothing");
    EXPECT_EQ(30u, RetryLines(output)) << "the timer retries without the debug line";

    std::string error;
    ASSERT_TRUE(sim::control::ClearFaults(kBrisko, &error)) << error;
    ASSERT_TRUE(WaitForPushes(1, 4000))
        << "the timer should push soon after the scanner answers" << CaptureText();
    ExpectNoFurtherPush(1, "the timer stops once the scanner is pushed");
}

TEST_F(PanelPushTest, WithoutAScannerTheTimerOnlyRetriesUntilOneAnswers) {
    sim::DeviceConfig brisko = Scanner(kBrisko, "Brisko 2100", 0x0011);
    brisko.plugged = false;
    Install({brisko});
    StartResident();
    Sleep(3000);
    std::vector<sim::CaptureEntry> entries;
    ASSERT_TRUE(sim::control::ReadCapture(&entries, false));
    EXPECT_GE(sim::control::EntriesOf(entries, "list").size(), 3u)
        << "the timer should look for a scanner once a second" << CaptureText();
    EXPECT_TRUE(sim::control::EntriesOf(entries, "scsi").empty());

    std::string error;
    ASSERT_TRUE(sim::control::Plug(kBrisko, false, &error)) << error;  // no arrival message
    ASSERT_TRUE(WaitForPushes(1, 4000)) << CaptureText();
    EXPECT_TRUE(Panel().jobMap == JobMapOfSampleJobs());
}

TEST_F(PanelPushTest, EachWakePushesOnceWhicheverResumeComesFirst) {
    InstallBrisko();
    StartResident();
    ASSERT_TRUE(sim::control::ClearCapture());
    const std::vector<WPARAM> wakes[] = {
        {PBT_APMRESUMEAUTOMATIC, PBT_APMRESUMESUSPEND},  // someone at the keyboard
        {PBT_APMRESUMEAUTOMATIC},                        // a wake timer, no one there
        {PBT_APMRESUMESUSPEND, PBT_APMRESUMEAUTOMATIC},
    };
    size_t pushes = 0;
    for (const std::vector<WPARAM>& wake : wakes) {
        SCOPED_TRACE("wake of " + std::to_string(wake.size()) + " messages");
        EXPECT_EQ(0, SendMessageA(m_window, WM_POWERBROADCAST, PBT_APMSUSPEND, 0));
        for (WPARAM event : wake) {
            EXPECT_EQ(0, SendMessageA(m_window, WM_POWERBROADCAST, event, 0));
        }
        ASSERT_TRUE(WaitForPushes(++pushes)) << CaptureText();
        ExpectNoFurtherPush(pushes, "one wake, one push");
    }
}

TEST_F(PanelPushTest, AResumeWithoutAKnownScannerDoesNothing) {
    Install({});
    StartResident();
    SendMessageA(m_window, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    SendMessageA(m_window, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    Sleep(1500);
    EXPECT_TRUE(Writes().empty());
    EXPECT_TRUE(m_resident.Running());
}

TEST_F(PanelPushTest, AButtonPressReachesTheResidentThroughItsEventMonitor) {
    InstallBrisko();
    std::string capture = m_root + "\\capture.exe";
    ASSERT_TRUE(CopyFileA((BinaryDir() + "\\recorder.exe").c_str(), capture.c_str(), FALSE));
    ASSERT_TRUE(
        WriteIni(SettingsFolder() + "\\ScanButton.ini", "Application", "Path", capture.c_str()));
    std::string log = m_root + "\\started.log";
    ASSERT_TRUE(SetEnvironmentVariableA(recorder::kLogVariable, log.c_str()));
    std::string error;
    ASSERT_TRUE(sim::control::RegisterApplication("Tavrin", "\"" + InstalledExe() + "\"", &error))
        << error;
    StartResident();

    std::vector<sim::StartedProgram> started;
    ASSERT_TRUE(sim::control::Press(kBrisko, "Button1", sim::Bytes(), &error, &started)) << error;
    EXPECT_TRUE(started.empty()) << "the resident's monitor takes the press, not the service";
    ASSERT_TRUE(WaitUntil(kWaitMs, [&] { return !recorder::ReadLog(log).empty(); }))
        << "nothing was started for the press" << CaptureText();
    std::vector<recorder::Start> starts = recorder::ReadLog(log);
    ASSERT_EQ(1u, starts.size());
    EXPECT_EQ("/eid B1 /sid Brisko", starts[0].arguments);

    std::vector<sim::CaptureEntry> entries;
    ASSERT_TRUE(sim::control::ReadCapture(&entries, false));
    std::vector<sim::CaptureEntry> launches = sim::control::EntriesOf(entries, "launch");
    ASSERT_FALSE(launches.empty()) << CaptureText();
    EXPECT_EQ("call", launches.back().Field("by")) << "the monitor hands the press on";
    EXPECT_TRUE(m_resident.Running());
}

// Repairs: after an ordinary failure the resident brings the panel back to
// what the settings and the job file say, by itself, within a few seconds of
// the failure's end. Each failure is made real: another process holds the
// scanner or a shared file, or the emulated scanner refuses a command once.

constexpr DWORD kRepairMs = 5000;
constexpr char kReadyEvent[] = "TavrinRepairTestReady";
// Another program's hold on the scanner: well past the resident's 100 ms
// wait for a held scanner, so that its pushes in between give up.
constexpr DWORD kScannerHeldMs = 3000;

sim::Bytes ModeFlagOf(const std::string& mode) {
    return sim::Bytes{static_cast<uint8_t>(mode == "2" ? 0 : 1), 0};
}

class PanelRepairTest : public PanelPushTest {
protected:
    void SetUp() override {
        PanelPushTest::SetUp();
        m_ready = CreateEventA(nullptr, TRUE, FALSE, kReadyEvent);
        ASSERT_NE(m_ready, nullptr);
    }
    void TearDown() override {
        m_helper.reset();
        CloseHandle(m_ready);
        PanelPushTest::TearDown();
    }

    // The resident on the Brisko after its start-up push, which the later
    // panels are compared with.
    void StartOnBrisko(const std::string& arguments = "/HideUI") {
        InstallBrisko();
        StartResident(arguments);
        m_reference = Panel();
        ASSERT_EQ(33280u, m_reference.images.size()) << CaptureText();
    }

    // Another program: one of the helpers, started and ready.
    void StartHelper(const std::string& exe, const std::string& arguments) {
        ResetEvent(m_ready);
        m_helper = std::make_unique<Process>();
        ASSERT_TRUE(m_helper->Start(BinaryDir() + "\\" + exe, arguments)) << exe;
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m_ready, kWaitMs))
            << exe << " " << arguments << " did not get going";
    }
    void HoldScanner(DWORD ms) {
        StartHelper("sim_test_helper.exe",
                    "lock-for 0000 " + std::to_string(ms) + " " + kReadyEvent);
    }
    void HoldFile(const std::string& file, DWORD ms, const char* how = "hold") {
        StartHelper("e2e_file_helper.exe", std::string(how) + " \"" + file + "\" " +
                                               std::to_string(ms) + " " + kReadyEvent);
    }
    // The failure ends with the helper.
    void WaitForHelper(DWORD timeoutMs) {
        DWORD code = 99;
        ASSERT_TRUE(m_helper->WaitForExit(timeoutMs, &code));
        EXPECT_EQ(0u, code) << "the helper could not do its part";
    }

    // The whole panel as a clean push with the saved settings leaves it: the
    // start-up push's images, with a blank job list when the button is not
    // used, and the job map and flag of the saved mode.
    bool PanelIsWhole(const sim::Bytes& jobMap) {
        std::string mode = ReadIni(ConfigFile(), "AppData", "Setting");
        sim::Bytes images = m_reference.images;
        if (mode == "3") {
            std::fill(images.begin() + FormatALineAt(0, 0), images.begin() + FormatALineAt(10, 0),
                      0);
        }
        sim::control::PanelState panel = Panel();
        return panel.nextImagePart == 0 && panel.imageParts == m_reference.imageParts &&
               panel.images == images && panel.extraImages == m_reference.extraImages &&
               panel.jobMap == (mode == "3" ? sim::Bytes(20, 0) : jobMap) &&
               panel.buttonMode == ModeFlagOf(mode);
    }
    // Waits for the repair from the end of the failure; says how long it took.
    void ExpectRepaired(const char* failure, const sim::Bytes& jobMap = JobMapOfSampleJobs()) {
        ULONGLONG ended = GetTickCount64();
        bool whole = WaitUntil(kRepairMs, [&] { return PanelIsWhole(jobMap); });
        std::printf("[repair] %s: panel whole %s %llu ms after the failure ended\n", failure,
                    whole ? "after" : "NOT within", GetTickCount64() - ended);
        EXPECT_TRUE(whole) << failure << CaptureText();
        EXPECT_TRUE(NoMessageBoxFor(500, m_resident.Id())) << "no message beyond the failure's";
    }
    // No job map written since the capture was cleared is other than map.
    static void ExpectEveryJobMap(const sim::Bytes& map) {
        std::vector<sim::CaptureEntry> entries;
        ASSERT_TRUE(sim::control::ReadCapture(&entries, true));
        for (const sim::CaptureEntry& entry : sim::control::EntriesOf(entries, "scsi", kBrisko)) {
            if (entry.Field("cdb").compare(0, 6, "e100b9") == 0) {
                EXPECT_TRUE(entry.data == map) << "job map #" << entry.number << CaptureText();
            }
        }
    }

    std::string JobFile() const { return SettingsFolder() + "\\ScanButton.ini"; }

    HANDLE m_ready = nullptr;
    std::unique_ptr<Process> m_helper;  // ended when replaced or at the end
    sim::control::PanelState m_reference;
};

// The push's identification fails while another program holds the
// scanner past the lock time-out, or while the scanner answers busy.
TEST_F(PanelRepairTest, AModeCommandWhoseIdentificationFailsIsPushedOnceTheScannerAnswers) {
    StartOnBrisko();
    ASSERT_TRUE(sim::control::ClearCapture());

    // A capture program holds the scanner from before the command until
    // after the program's lock wait has run out.
    HoldScanner(kScannerHeldMs);
    PostMessageA(m_window, WM_COMMAND, kCmdModeTouchFree, 0);
    WaitForHelper(kScannerHeldMs + kWaitMs);
    std::vector<sim::CaptureEntry> entries;
    ASSERT_TRUE(sim::control::ReadCapture(&entries, false));
    std::vector<sim::CaptureEntry> locks = sim::control::EntriesOf(entries, "lock", kBrisko);
    EXPECT_TRUE(std::any_of(
        locks.begin(), locks.end(),
        [](const sim::CaptureEntry& lock) { return lock.Field("result") == "timeout"; }))
        << "the push's lock wait ran out" << CaptureText();
    EXPECT_EQ(0u, Pushes()) << "nothing reached the scanner while it was held" << CaptureText();
    ExpectRepaired("scanner held past the lock time-out during a mode command");

    // The scanner answers busy while the command's push identifies it.
    std::string error;
    ASSERT_TRUE(sim::control::SetDeviceValue(kBrisko, "Busy", "1", &error)) << error;
    ASSERT_TRUE(sim::control::ClearCapture());
    SendMessageA(m_window, WM_COMMAND, kCmdModeNotUsed, 0);
    Sleep(1500);
    EXPECT_EQ(0u, Pushes()) << CaptureText();
    ASSERT_TRUE(sim::control::SetDeviceValue(kBrisko, "Busy", "0", &error)) << error;
    ExpectRepaired("scanner busy during a mode command");
}

// One step of the upload not taken, once.
TEST_F(PanelRepairTest, AnUploadStepThatFailsOnceIsFollowedByAWholePush) {
    StartOnBrisko();
    // The hold comes after the identification's own locks: count them in a
    // push that goes through.
    ASSERT_TRUE(sim::control::ClearCapture());
    SendMessageA(m_window, WM_COMMAND, kCmdModeOnePush, 0);
    std::vector<sim::CaptureEntry> entries;
    ASSERT_TRUE(sim::control::ReadCapture(&entries, false));
    size_t locksBeforeHold = 0;
    for (const sim::CaptureEntry& entry : entries) {
        if (entry.kind == "scsi" && entry.Field("cdb").compare(0, 2, "e1") == 0) {
            break;
        }
        locksBeforeHold += entry.kind == "lock" ? 1 : 0;
    }
    ASSERT_GT(locksBeforeHold, 0u) << CaptureText();
    // The last lock before the first write is the upload's hold.
    std::string holdFault =
        "lock fail 0x80070021 after=" + std::to_string(locksBeforeHold - 1) + " times=1";

    // What the failing push sent; the retry then sends everything.
    const std::vector<std::string> all = {"b5", "b5", "b5", "b0", "b9", "bb"};
    struct Case {
        const char* step;
        std::string fault;
        std::vector<std::string> failedPush;
    };
    const Case cases[] = {
        {"image part 1", "cdb=e1..b5....01 check 05 24 00 times=1", {"b5"}},
        {"image part 2", "cdb=e1..b5....02 check 05 24 00 times=1", {"b5", "b5"}},
        {"image part 3", "cdb=e1..b5....03 check 05 24 00 times=1", {"b5", "b5", "b5"}},
        {"extra images", "cdb=e1..b0 check 05 24 00 times=1", all},
        {"job map", "cdb=e1..b9 check 05 24 00 times=1", all},
        {"button-mode flag", "cdb=e1..bb check 05 24 00 times=1", all},
        {"hold", holdFault, {}},
    };
    // Each command changes the mode, so that a panel left short shows it.
    const UINT modes[] = {kCmdModeTouchFree, kCmdModeNotUsed, kCmdModeOnePush};
    int command = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        std::string error;
        ASSERT_TRUE(sim::control::SetFault(kBrisko, 1, c.fault, &error)) << error;
        ASSERT_TRUE(sim::control::ClearCapture());
        SendMessageA(m_window, WM_COMMAND, modes[command++ % 3], 0);
        std::vector<std::string> expected = c.failedPush;
        expected.insert(expected.end(), all.begin(), all.end());
        ULONGLONG ended = GetTickCount64();
        EXPECT_TRUE(WaitUntil(kRepairMs, [&] { return Writes() == expected; }))
            << "one retry sends everything" << CaptureText();
        std::printf("[repair] %s refused once: retry pushed %llu ms after the failed push\n",
                    c.step, GetTickCount64() - ended);
        ExpectRepaired((std::string(c.step) + " refused once during a mode command").c_str());
        ExpectNoFurtherPush(Pushes(), "the timer stops once the panel is whole");
    }
}

// The settings file cannot be written while another program holds
// it; the mode that was not saved reaches neither memory nor the panel.
TEST_F(PanelRepairTest, AModeThatCouldNotBeSavedIsNeitherUsedNorPushed) {
    StartOnBrisko("");
    ASSERT_TRUE(WaitForVisibility(m_window, true, kWaitMs));
    // The user picks touch-free in the window; the saved mode stays one-push.
    HWND touchFree = GetDlgItem(m_window, 1001);
    ASSERT_NE(touchFree, nullptr);
    SendMessageA(touchFree, BM_CLICK, 0, 0);

    struct Case {
        const char* what;
        WPARAM command;
        const char* code;
    };
    const Case cases[] = {
        {"mode command", kCmdModeTouchFree, "(Code:10070001)"},
        {"OK", MAKEWPARAM(IDOK, BN_CLICKED), "(Code:1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sim::control::ClearCapture());
        HoldFile(ConfigFile(), 60000);
        PostMessageA(m_window, WM_COMMAND, c.command, 0);
        MessageBoxInfo box;
        ASSERT_TRUE(WaitForMessageBox(box, kWaitMs, m_resident.Id()));
        EXPECT_NE(std::string::npos, box.text.find(c.code)) << box.text;
        PressButton(box.window);
        m_helper.reset();
        EXPECT_EQ(0u, Pushes()) << "the unsaved mode is not pushed" << CaptureText();
        EXPECT_EQ("1", ReadIni(ConfigFile(), "AppData", "Setting"));

        // The next push, another program's request, sends the saved mode.
        SendMessageA(m_window, kMsgRequestPush, 0, 0);
        ASSERT_TRUE(WaitForPushes(1)) << CaptureText();
        ExpectRepaired((std::string(c.what) + " with config.ini held").c_str());
        EXPECT_TRUE(Panel().buttonMode == (sim::Bytes{1, 0}));
    }
}

// The job file held whole by another program, then rewritten in
// place while pushes run: no push sends a blank job list, and the panel
// shows the file's jobs once it can be read.
TEST_F(PanelRepairTest, ABusyJobFileIsNeverSentAsNoJobs) {
    ASSERT_TRUE(WriteIni(JobFile(), "LCD Job", "G2-1", "Letters"));
    ASSERT_TRUE(WriteIni(JobFile(), "LCD Enable", "G2-1", "0"));
    StartOnBrisko();
    // A job is enabled, so that the panel has something to catch up with.
    ASSERT_TRUE(WriteIni(JobFile(), "LCD Enable", "G2-1", "1"));
    sim::Bytes newMap = JobMapOfSampleJobs();
    newMap[2] = 0x80;
    newMap[3] = 0x01;

    ASSERT_TRUE(sim::control::ClearCapture());
    HoldFile(JobFile(), 3000);
    EXPECT_EQ(0, SendMessageA(m_window, kMsgRequestPush, 0, 0)) << "the job file exists";
    WaitForHelper(kWaitMs);
    EXPECT_EQ(0u, Pushes()) << "nothing is sent while the job file is held" << CaptureText();
    ExpectRepaired("ScanButton.ini held without sharing during message 2304", newMap);
    ExpectEveryJobMap(newMap);

    ASSERT_TRUE(WriteIni(JobFile(), "LCD Enable", "G2-1", "0"));
    ASSERT_TRUE(sim::control::ClearCapture());
    HoldFile(JobFile(), 4000, "rewrite");
    for (int request = 0; request < 12; ++request) {
        SendMessageA(m_window, kMsgRequestPush, 0, 0);
        Sleep(250);
    }
    WaitForHelper(kWaitMs);
    ExpectRepaired("ScanButton.ini rewritten in place during twelve 2304 requests");
    ExpectEveryJobMap(JobMapOfSampleJobs());
    std::printf("[repair] rewrite race: %zu pushes reached the scanner\n", Pushes());
}

// The start-up push meets a job file another program holds: the window's
// retry timer pushes once the file can be read.
TEST_F(PanelRepairTest, AStartUpPushThatCannotReadTheJobFileIsRepairedByTheTimer) {
    InstallBrisko();
    HoldFile(JobFile(), 3000);
    StartResident();
    EXPECT_EQ(0u, Pushes()) << "no blank job list at start-up" << CaptureText();
    WaitForHelper(kWaitMs);
    ULONGLONG ended = GetTickCount64();
    ASSERT_TRUE(WaitForPushes(1, kRepairMs)) << CaptureText();
    std::printf(
        "[repair] ScanButton.ini held at start-up: pushed %llu ms after the failure ended\n",
        GetTickCount64() - ended);
    sim::control::PanelState panel = Panel();
    EXPECT_EQ((std::vector<uint32_t>{4864, 14080, 14336}), panel.imageParts);
    EXPECT_TRUE(panel.jobMap == JobMapOfSampleJobs());
    EXPECT_TRUE(panel.buttonMode == (sim::Bytes{1, 0}));
    EXPECT_FALSE(IsBlank(panel.images, FormatALineAt(0, 1), 256)) << "job 1's line";
    EXPECT_TRUE(NoMessageBoxFor(500, m_resident.Id()));
    ExpectNoFurtherPush(1, "the timer stops once the panel is whole");
}

// OK sent to the window that was never shown keeps the saved mode,
// also after a mode command changed it.
TEST_F(PanelRepairTest, OkOnTheHiddenWindowKeepsTheSavedMode) {
    ASSERT_TRUE(WriteIni(ConfigFile(), "AppData", "Setting", "2"));
    StartOnBrisko();
    struct Step {
        const char* what;
        WPARAM command;
        const char* mode;
    };
    const Step steps[] = {
        {"OK after start", MAKEWPARAM(IDOK, BN_CLICKED), "2"},
        {"mode one-push", kCmdModeOnePush, "1"},
        {"OK after the mode command", MAKEWPARAM(IDOK, BN_CLICKED), "1"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(sim::control::ClearCapture());
        PostMessageA(m_window, WM_COMMAND, step.command, 0);
        ASSERT_TRUE(WaitForPushes(1)) << CaptureText();
        EXPECT_EQ(step.mode, ReadIni(ConfigFile(), "AppData", "Setting"));
        ExpectRepaired(step.what);
        EXPECT_FALSE(IsWindowVisible(m_window));
    }
}

}  // namespace
