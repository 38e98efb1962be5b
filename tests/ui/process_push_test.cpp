// The push as start-up and the settings window make it, with the process's
// settings, job table and images: the custom job switch is read again before
// the push, and the model type the push found becomes the current one.

#include "ui/process_push.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "models/model_types.h"
#include "panel/panel_renderer.h"
#include "settings/job_table.h"
#include "settings/settings.h"
#include "texts/language.h"
#include "tests/support/emulator_fixture.h"
#include "tests/support/scratch_folder.h"

namespace {

// Planted in the first group's text; it stays there only when the push left the job table unread.
constexpr char kSentinel[] = "not loaded from the job file";

// All bytes zero means nothing was drawn into the image.
bool IsBlank(const PanelImage& image) {
    return std::all_of(std::begin(image.bytes), std::end(image.bytes),
                       [](uint8_t byte) { return byte == 0; });
}

class ProcessPushTest : public devicetest::EmulatorTest {
protected:
    void SetUp() override {
        EmulatorTest::SetUp();
        // The English language file from the source tree, so the texts do not depend on the build
        // machine.
        ASSERT_TRUE(PathCopy(Language().languageFile,
                             (std::string(TAVRIN_WIN_SOURCE_DIR) + "\\lang\\ResENG.ini").c_str()));
        Language().userLanguage = GetUserDefaultLangID();
        PreparePanelFont(GetACP(), ProcessDrawing().renderer.font);
        // One group "Invoices" whose first job, enabled, is "Colour A4".
        std::string jobs = m_folder.Write("ScanButton.ini",
                                          "[LCD Group]\r\nG1=Invoices\r\n"
                                          "[LCD Enable]\r\nG1-1=1\r\n"
                                          "[LCD Job]\r\nG1-1=Colour A4\r\n");
        ASSERT_TRUE(PathCopy(Settings().jobFile, jobs.c_str()));
        // ScanButtonCstm.ini is written only by the test that turns custom jobs on.
        ASSERT_TRUE(PathCopy(Settings().configFile, m_folder.File("config.ini").c_str()));
        ASSERT_TRUE(
            PathCopy(Settings().customJobFile, m_folder.File("ScanButtonCstm.ini").c_str()));
        // Starts with custom jobs off, so a push before the switch changes has no reason to load
        // the table.
        Settings().customJobsEnabled = 0;
        Settings().record.Setting = kOnePush;
        ResetJobTable();
        Jobs().table.groups[0].groupText = kSentinel;
    }
    void TearDown() override {
        // These are process-wide, and the next test expects them at their start values.
        CurrentModelType() = 0;
        Settings() = SettingsState{};
        ResetJobTable();
        EmulatorTest::TearDown();
    }

    ScratchFolder m_folder;
};

TEST_F(ProcessPushTest, TheCustomJobSwitchIsReadAgainBeforeThePush) {
    Install({});
    // No scanner is installed, so nothing is sent; the switch is still off, so the sentinel stays.
    EXPECT_EQ(PushResult::kNotSent, PushCurrentSettings(kPushAll));
    EXPECT_EQ(kSentinel, Jobs().table.groups[0].groupText);

    // Turning the switch on in the file alone shows that the push reads it again.
    m_folder.Write("ScanButtonCstm.ini", "[Common]\r\nEnable=1\r\n");
    EXPECT_EQ(PushResult::kNotSent, PushCurrentSettings(kPushAll));
    EXPECT_EQ(1, Settings().customJobsEnabled);
    EXPECT_NE(kSentinel, Jobs().table.groups[0].groupText)
        << "launches in custom job mode read the job paths from the table";
    // With no scanner, nothing went out on the bus at all.
    EXPECT_TRUE(CaptureOf("scsi").empty());
}

TEST_F(ProcessPushTest, TheProcessKeepsTheModelTypeTheJobsAndTheImagesOfThePush) {
    Install({Scanner("a", "Velonix")});
    EXPECT_EQ(PushResult::kSent, PushCurrentSettings(kPushJobs));
    // The model type the emulated scanner gave during the push is kept as the current one.
    EXPECT_EQ(21, CurrentModelType());
    EXPECT_EQ("G:01", Jobs().table.groups[0].groupLabel) << "loaded for the colon panel";
    EXPECT_FALSE(IsBlank(ProcessDrawing().images.images[JobLineImage(0, 1)])) << "job 1 is drawn";

    Install({});
    EXPECT_EQ(PushResult::kNotSent, PushCurrentSettings(kPushAll));
    // The push that finds no scanner resets the kept type to 0.
    EXPECT_EQ(0, CurrentModelType()) << "a scanner that does not answer is no longer known";
}

}  // namespace
