// The settings push against the emulated scanner, with the real language
// file and a job file of the test's own: what each push kind draws, loads and
// sends for the models the identification yields, and what it returns.

#include "jobs/settings_push.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame/owners.h"
#include "settings/settings.h"
#include "texts/coded_message.h"
#include "texts/language.h"
#include "settings/job_table.h"
#include "models/model_types.h"
#include "panel/panel_renderer.h"
#include "panel/panel_upload.h"
#include "tests/support/emulator_fixture.h"
#include "tests/support/scratch_folder.h"

namespace {

// Planted in the first group's text before each test; a test that still finds it there knows the
// push did not load the job table into m_jobs.
constexpr char kSentinel[] = "not loaded from the job file";

// True when every byte of one drawn panel image is zero, that is, nothing was drawn into it.
bool IsBlank(const PanelImage& image) {
    return std::all_of(std::begin(image.bytes), std::end(image.bytes),
                       [](uint8_t byte) { return byte == 0; });
}

// True when the length bytes from offset at are all zero; the iterators are unchecked, so at +
// length must stay within bytes.
bool IsBlank(const sim::Bytes& bytes, size_t at, size_t length) {
    return std::all_of(bytes.begin() + at, bytes.begin() + at + length,
                       [](uint8_t byte) { return byte == 0; });
}

// Format A: the job lines follow 19 message images.
constexpr size_t kFirstJobLineAt = 256 * 19;
// The job-line region: 110 images of 256 bytes, 28160 bytes from kFirstJobLineAt, which is 4864.
constexpr size_t kJobLinesBytes = 256 * 110;

// Each test installs an emulated scanner and sets any fault it needs. It then pushes through Push
// and checks the panel state and the captured SCSI commands.
class SettingsPushTest : public devicetest::EmulatorTest {
protected:
    void SetUp() override {
        EmulatorTest::SetUp();
        // The shipped English language file goes to the path the language state names, so drawn
        // messages use real texts.
        ASSERT_TRUE(PathCopy(Language().languageFile,
                             (std::string(TAVRIN_WIN_SOURCE_DIR) + "\\lang\\ResENG.ini").c_str()));
        PreparePanelFont(GetACP(), m_drawing.renderer.font);
        // One group G1 named Invoices with one enabled job, Colour A4; the tests below expect it
        // to load as group text "G01 Invoices" and to set the job map bytes for job 1.
        std::string jobs = m_folder.Write("ScanButton.ini",
                                          "[LCD Group]\r\nG1=Invoices\r\n"
                                          "[LCD Enable]\r\nG1-1=1\r\n"
                                          "[LCD Job]\r\nG1-1=Colour A4\r\n");
        ASSERT_TRUE(PathCopy(m_settings.jobFile, jobs.c_str()));
        // Custom jobs off and one-push mode on are the baseline; the tests for an unused button
        // and for custom jobs change these fields.
        m_settings.customJobsEnabled = 0;
        m_settings.record.Setting = kOnePush;
        m_jobs.table.groups[0].groupText = kSentinel;
    }

    // The push with the test's settings, job table and drawing; keeps the
    // model type found as a caller does.
    PushResult Push(PushKind kind, uint32_t* status) {
        // The model type is kept in m_model so tests can check what the identification yielded,
        // even for a push that sends nothing.
        PushOutcome outcome =
            PushSettingsToScanner(kind, m_settings, m_jobs, GetUserDefaultLangID(), m_drawing);
        m_model = outcome.model;
        *status = outcome.status;
        return outcome.result;
    }

    void InstallScanner(const std::string& product) {
        sim::DeviceConfig scanner = Scanner("a", product);
        Install({scanner});
    }

    static sim::control::PanelState Panel() {
        sim::control::PanelState panel;
        EXPECT_TRUE(sim::control::ReadPanel("a", &panel));
        return panel;
    }
    // For each captured SCSI command whose CDB hex begins with "e1", keeps hex digits 4 and 5, the
    // CDB's third byte. So "e100b5....02" yields "b5", and a whole upload reads as a short list.
    static std::vector<std::string> Writes() {
        std::vector<std::string> writes;
        for (const sim::CaptureEntry& entry : CaptureOf("scsi")) {
            std::string cdb = entry.Field("cdb");
            if (cdb.compare(0, 2, "e1") == 0) {
                writes.push_back(cdb.substr(4, 2));
            }
        }
        return writes;
    }

    ScratchFolder m_folder;
    SettingsState m_settings;
    JobsState m_jobs;
    PanelDrawing m_drawing;
    ModelType m_model = 0;
};

TEST_F(SettingsPushTest, PushMessagesSendsABlankJobListEvenWhenJobsExist) {
    InstallScanner("Brisko");
    uint32_t status = 99;
    // A full push first proves the job lines are drawn and sent, so the blank job list later comes
    // from the messages-only push alone.
    ASSERT_EQ(PushResult::kSent, Push(kPushAll, &status));
    EXPECT_EQ(kUploadHeld, status);
    ASSERT_FALSE(IsBlank(Panel().images, kFirstJobLineAt, kJobLinesBytes)) << CaptureText();

    ASSERT_TRUE(sim::control::ClearCapture());
    EXPECT_EQ(PushResult::kSent, Push(kPushMessages, &status));
    // The messages-only push writes the same six-step sequence that a full push sends, as the
    // fault table further down shows.
    EXPECT_EQ((std::vector<std::string>{"b5", "b5", "b5", "b0", "b9", "bb"}), Writes());
    sim::control::PanelState panel = Panel();
    EXPECT_FALSE(IsBlank(panel.images, 0, kFirstJobLineAt)) << "the messages are drawn";
    // The job-line region is blank although the job file still holds an enabled job.
    EXPECT_TRUE(IsBlank(panel.images, kFirstJobLineAt, kJobLinesBytes));
}

TEST_F(SettingsPushTest, AnUnusedButtonGetsMessagesButNoJobs) {
    InstallScanner("Brisko");
    m_settings.record.Setting = kNotUsed;
    uint32_t status = 99;
    ASSERT_EQ(PushResult::kSent, Push(kPushAll, &status));
    // An unused button skips loading the job table; the sentinel proves it.
    EXPECT_EQ(kSentinel, m_jobs.table.groups[0].groupText) << "the job table is not loaded";
    sim::control::PanelState panel = Panel();
    EXPECT_FALSE(IsBlank(panel.images, 0, kFirstJobLineAt));
    EXPECT_TRUE(IsBlank(panel.images, kFirstJobLineAt, kJobLinesBytes));
    // The job map is 20 zero bytes, and the button mode is the two bytes 1, 0.
    EXPECT_TRUE(panel.jobMap == sim::Bytes(20, 0));
    EXPECT_TRUE(panel.buttonMode == (sim::Bytes{1, 0}));
}

TEST_F(SettingsPushTest, PushJobsOnADrawnOnlyModelDrawsTheJobsButSendsMapAndFlag) {
    InstallScanner("Velonix");
    uint32_t status = 99;
    ASSERT_EQ(PushResult::kSent, Push(kPushJobs, &status));
    // The Velonix product identifies as model type 21.
    EXPECT_EQ(21, m_model);
    EXPECT_EQ("G:01", m_jobs.table.groups[0].groupLabel) << "reloaded for the colon panel";
    EXPECT_FALSE(IsBlank(m_drawing.images.images[JobLineImage(0, 1)])) << "job 1 is drawn";
    EXPECT_EQ((std::vector<std::string>{"b9", "bb"}), Writes());
    // The expected map for the single enabled job G1-1 is first byte 0x80, second byte 0x01, and
    // the other 18 bytes zero.
    sim::Bytes map(20, 0);
    map[0] = 0x80;
    map[1] = 0x01;
    EXPECT_TRUE(Panel().jobMap == map);
}

TEST_F(SettingsPushTest, AScannerUnpluggedDuringTheUploadIsNotReportedButLeftShort) {
    InstallScanner("Brisko");
    // Unplugs on the second b5 write, once. The capture then shows only two b5 writes, and the
    // push returns kNotSent without a message.
    ASSERT_TRUE(sim::control::SetFault("a", 1, "cdb=e100b5....02 unplug times=1"));
    uint32_t status = 99;
    EXPECT_EQ(PushResult::kNotSent, Push(kPushAll, &status)) << CaptureText();
    EXPECT_EQ(kUploadHeld, status);
    EXPECT_FALSE(Codes().messageShown) << "no message for a failed upload";
    EXPECT_EQ((std::vector<std::string>{"b5", "b5"}), Writes()) << CaptureText();
}

TEST_F(SettingsPushTest, WithoutAScannerNothingIsSentAndOnlyCustomJobsAreReloaded) {
    // With no device installed, identification yields no model, and m_model stays 0.
    Install({});
    uint32_t status = 99;
    EXPECT_EQ(PushResult::kNotSent, Push(kPushAll, &status));
    EXPECT_EQ(0, m_model);
    EXPECT_EQ(kSentinel, m_jobs.table.groups[0].groupText);

    // With custom jobs on, the table is loaded even with no scanner, so the sentinel is gone while
    // the SCSI capture stays empty.
    m_settings.customJobsEnabled = 1;
    EXPECT_EQ(PushResult::kNotSent, Push(kPushAll, &status));
    EXPECT_NE(kSentinel, m_jobs.table.groups[0].groupText)
        << "launches in custom job mode read the job paths from the table";
    EXPECT_TRUE(CaptureOf("scsi").empty());
}

// Every step of the upload that the scanner does not take, once: the push
// sends what it always sent, says nothing, and reports the panel short.
TEST_F(SettingsPushTest, AnUploadStepNotTakenLeavesThePanelShortAndTheWireAsBefore) {
    struct Case {
        const char* fault;
        std::vector<std::string> writes;
    };
    // A fault on the first, second or third b5 write stops the upload at that write. A fault on
    // b0, b9 or bb still lets all six writes go out, yet the push reports kNotSent.
    const Case cases[] = {
        {"cdb=e1..b5....01 check 05 24 00 times=1", {"b5"}},
        {"cdb=e1..b5....02 check 05 24 00 times=1", {"b5", "b5"}},
        {"cdb=e1..b5....03 check 05 24 00 times=1", {"b5", "b5", "b5"}},
        {"cdb=e1..b0 check 05 24 00 times=1", {"b5", "b5", "b5", "b0", "b9", "bb"}},
        {"cdb=e1..b9 check 05 24 00 times=1", {"b5", "b5", "b5", "b0", "b9", "bb"}},
        {"cdb=e1..bb check 05 24 00 times=1", {"b5", "b5", "b5", "b0", "b9", "bb"}},
    };
    InstallScanner("Brisko");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Each case replaces the fault on device "a", and times=1 makes it hit only the next
        // matching command.
        ASSERT_TRUE(sim::control::SetFault("a", 1, c.fault));
        ASSERT_TRUE(sim::control::ClearCapture());
        uint32_t status = 99;
        EXPECT_EQ(PushResult::kNotSent, Push(kPushAll, &status)) << CaptureText();
        EXPECT_EQ(kUploadHeld, status);
        EXPECT_EQ(c.writes, Writes()) << CaptureText();
        EXPECT_FALSE(Codes().messageShown);

        ASSERT_TRUE(sim::control::ClearCapture());
        // The fault is spent, so the same push now completes; this also resets the scanner state
        // for the next case.
        EXPECT_EQ(PushResult::kSent, Push(kPushAll, &status))
            << "the fault hits once" << CaptureText();
    }
}

TEST_F(SettingsPushTest, AHoldRefusedLeavesThePanelShortAndSendsNothing) {
    InstallScanner("Brisko");
    uint32_t status = 99;
    // This first push only records the commands, to count the lock entries before the first e1
    // write.
    ASSERT_EQ(PushResult::kSent, Push(kPushAll, &status));
    // The upload's hold is the last lock before the first write.
    std::vector<sim::CaptureEntry> entries;
    ASSERT_TRUE(sim::control::ReadCapture(&entries, false));
    // If three locks come before the first write, after=2 skips the first two and fails the third,
    // the upload's hold.
    size_t locks = 0;
    for (const sim::CaptureEntry& entry : entries) {
        if (entry.kind == "scsi" && entry.Field("cdb").compare(0, 2, "e1") == 0) {
            break;
        }
        locks += entry.kind == "lock" ? 1 : 0;
    }
    ASSERT_GT(locks, 0u);
    ASSERT_TRUE(sim::control::SetFault(
        "a", 1, "lock fail 0x80070021 after=" + std::to_string(locks - 1) + " times=1"));
    ASSERT_TRUE(sim::control::ClearCapture());
    // STIERR_DEVICE_LOCKED: another program holds the scanner.
    EXPECT_EQ(PushResult::kScannerHeld, Push(kPushAll, &status)) << CaptureText();
    // A refused hold is reported as kScannerHeld with status kUploadHoldRefused, before any e1
    // write.
    EXPECT_EQ(kUploadHoldRefused, status);
    EXPECT_TRUE(Writes().empty());
}

// Another program holds the job file without sharing: no blank job list goes
// out, nothing at all does, and the table keeps what the last load gave.
TEST_F(SettingsPushTest, AJobFileHeldByAnotherProgramSendsNothingAndKeepsTheTable) {
    InstallScanner("Brisko");
    // Share mode 0 makes every other open of the job file fail while this handle lives.
    HandleOwner held(CreateFileA(m_settings.jobFile, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_NE(INVALID_HANDLE_VALUE, held.get());
    // Both push kinds that load the job table must give up before any write and leave the sentinel
    // in place.
    for (PushKind kind : {kPushAll, kPushJobs}) {
        uint32_t status = 99;
        EXPECT_EQ(PushResult::kNotSent, Push(kind, &status));
        EXPECT_TRUE(Writes().empty()) << CaptureText();
        EXPECT_EQ(kSentinel, m_jobs.table.groups[0].groupText);
        EXPECT_FALSE(Codes().messageShown);
    }
    // Once the handle is released, the job file loads again, and group key G1 with value Invoices
    // becomes "G01 Invoices".
    held.reset();
    uint32_t status = 99;
    EXPECT_EQ(PushResult::kSent, Push(kPushJobs, &status));
    EXPECT_EQ("G01 Invoices", m_jobs.table.groups[0].groupText);
}

// A panel left short on a known scanner, or a scanner another program held,
// is retried.
TEST(RetryAfterPushTest, OnlyAPanelLeftShortOnAKnownScannerOrAHeldOneIsRetried) {
    struct Case {
        bool known;
        PushResult result;
        bool retry;
    };
    // Retry is true in exactly three cases: kNotSent on a known scanner, and kScannerHeld whether
    // the scanner is known or not.
    const Case cases[] = {
        {true, PushResult::kNotSent, true},     {false, PushResult::kNotSent, false},
        {true, PushResult::kSent, false},       {true, PushResult::kDrawingFailed, false},
        {true, PushResult::kNoPanel, false},    {false, PushResult::kSent, false},
        {true, PushResult::kScannerHeld, true}, {false, PushResult::kScannerHeld, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.retry, RetryAfterPush(c.known, c.result))
            << "known " << c.known << ", result " << static_cast<int>(c.result);
    }
}

}  // namespace
