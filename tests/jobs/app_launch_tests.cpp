// The launch for a button event, in-process: the event tokens, the custom job
// selection of every panel class, the job tag, and the paths of LaunchForEvent
// that start nothing or fail. Real starts are in the end-to-end tests.

#include "jobs/app_launch.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/settings.h"
#include "texts/coded_message.h"
#include "texts/language.h"
#include "tests/support/scratch_folder.h"
#include "tools/recorder/recorder_log.h"

namespace {

// Across these tests it behaves three ways. The single button events give an empty token. A job
// event such as 1042 still gives its token and selects its job. LaunchForEvent starts nothing for
// event 1003 in this mode, yet it still tries the utility for event 10.
constexpr WORD kModeOther = 7;  // a stored button mode outside 1 to 3

// An event that has no token gives kNoToken.
constexpr const char* kNoToken = nullptr;

// Each case starts from "/eid " and expects the token appended after it. Job events 1001 to 1100
// give "GB" plus the event minus 1000, and 2001 to 2100 give "LGB" plus the event minus 2000, so
// 2015 gives "LGB15". The events 1000, 1101, 2000 and 2101, just outside those ranges, give no
// token. Single events 0 to 9 depend on the mode: one-push and touch-free name different events,
// and any other mode appends nothing.
TEST(EventTokenTest, EveryEventGivesItsTokenForTheButtonMode) {
    const struct {
        int event;
        WORD mode;
        const char* token;
    } cases[] = {
        // One-push scanning.
        {0, kOnePush, ""},
        {1, kOnePush, ""},
        {2, kOnePush, "SB"},
        {3, kOnePush, ""},
        {4, kOnePush, "B1"},
        {5, kOnePush, "LB1"},
        {6, kOnePush, "B2"},
        {7, kOnePush, "LB2"},
        {8, kOnePush, "B3"},
        {9, kOnePush, "LB3"},
        // Touch-free scanning.
        {0, kTouchFree, ""},
        {1, kTouchFree, "FL"},
        {2, kTouchFree, ""},
        {3, kTouchFree, ""},
        {4, kTouchFree, ""},
        {5, kTouchFree, "LB1"},
        {6, kTouchFree, ""},
        {7, kTouchFree, "LB2"},
        {8, kTouchFree, ""},
        {9, kTouchFree, "LB3"},
        // Other modes: the single events append nothing.
        {1, kNotUsed, ""},
        {4, kNotUsed, ""},
        {9, kModeOther, ""},
        // Job events, without leading zeros, in every mode.
        {1001, kOnePush, "GB1"},
        {1003, kOnePush, "GB3"},
        {1010, kTouchFree, "GB10"},
        {1100, kOnePush, "GB100"},
        {2001, kOnePush, "LGB1"},
        {2015, kTouchFree, "LGB15"},
        {2100, kOnePush, "LGB100"},
        {1055, kNotUsed, "GB55"},
        // No token: the utility, set job without a job, numbers outside.
        {10, kOnePush, kNoToken},
        {10, kNotUsed, kNoToken},
        {20, kOnePush, kNoToken},
        {20, kTouchFree, kNoToken},
        {11, kOnePush, kNoToken},
        {1000, kOnePush, kNoToken},
        {1101, kOnePush, kNoToken},
        {2000, kTouchFree, kNoToken},
        {2101, kOnePush, kNoToken},
        {-1, kOnePush, kNoToken},
    };
    for (const auto& c : cases) {
        std::string parameters = "/eid ";
        bool ok = AppendEventToken(c.event, c.mode, parameters);
        if (c.token == kNoToken) {
            // The parameters are printed on failure to show anything appended even though the call
            // reported no token.
            EXPECT_FALSE(ok) << "event " << c.event << " in mode " << c.mode
                             << " should have no token, got \"" << parameters << "\"";
        } else {
            EXPECT_TRUE(ok) << "event " << c.event << " in mode " << c.mode;
            EXPECT_EQ(std::string("/eid ") + c.token, parameters)
                << "event " << c.event << " in mode " << c.mode;
        }
    }
}

// No job selected.
constexpr int kNone = 0;

// Every panel class with a job list splits job events the same way. For 1001 to 1100 the group is
// (event - 1001) / 10 + 1 and the job is (event - 1001) % 10 + 1, so 1042 gives group 5, job 2,
// and 1100 gives group 10, job 10. Events 2001 to 2100 split the same way and set longPress. The
// two classes without a job list map single button events to fixed jobs of group 1, and kPanelNone
// selects nothing.
TEST(CustomJobSelectionTest, EachPanelClassSelectsItsJobs) {
    const struct {
        PanelClass panel;
        WORD mode;
        int event;
        int group;  // kNone: no job
        int job;
        bool longPress;
    } cases[] = {
        // The job-list panels take the job events, in every button mode.
        {kPanelImages128, kOnePush, 1001, 1, 1, false},
        {kPanelImages128, kTouchFree, 1003, 1, 3, false},
        {kPanelImages128, kNotUsed, 1010, 1, 10, false},
        {kPanelImages104, kOnePush, 1011, 2, 1, false},
        {kPanelImages104, kOnePush, 1100, 10, 10, false},
        {kPanelDrawnOnly, kOnePush, 2001, 1, 1, true},
        {kPanelDrawnOnly, kTouchFree, 2015, 2, 5, true},
        {kPanelText, kOnePush, 2100, 10, 10, true},
        {kPanelText, kModeOther, 1042, 5, 2, false},
        {kPanelImages128, kOnePush, 4, kNone, 0, false},
        {kPanelImages104, kOnePush, 5, kNone, 0, false},
        {kPanelDrawnOnly, kTouchFree, 1, kNone, 0, false},
        {kPanelText, kOnePush, 20, kNone, 0, false},
        {kPanelImages128, kOnePush, 10, kNone, 0, false},
        {kPanelImages128, kOnePush, 1000, kNone, 0, false},
        {kPanelImages128, kOnePush, 2101, kNone, 0, false},
        // Buttons 1 to 3 select jobs 1 to 3 of group 1 in one-push scanning.
        {kPanelNoPushButtons, kOnePush, 4, 1, 1, false},
        {kPanelNoPushButtons, kOnePush, 5, 1, 1, true},
        {kPanelNoPushButtons, kOnePush, 6, 1, 2, false},
        {kPanelNoPushButtons, kOnePush, 7, 1, 2, true},
        {kPanelNoPushButtons, kOnePush, 8, 1, 3, false},
        {kPanelNoPushButtons, kOnePush, 9, 1, 3, true},
        {kPanelNoPushButtons, kOnePush, 1, kNone, 0, false},
        {kPanelNoPushButtons, kOnePush, 2, kNone, 0, false},
        {kPanelNoPushButtons, kOnePush, 1001, kNone, 0, false},
        {kPanelNoPushButtons, kOnePush, 20, kNone, 0, false},
        // ... and placed paper job 4 in touch-free scanning.
        {kPanelNoPushButtons, kTouchFree, 1, 1, 4, false},
        {kPanelNoPushButtons, kTouchFree, 4, kNone, 0, false},
        {kPanelNoPushButtons, kTouchFree, 5, kNone, 0, false},
        {kPanelNoPushButtons, kNotUsed, 4, kNone, 0, false},
        {kPanelNoPushButtons, kNotUsed, 1, kNone, 0, false},
        // The start/stop button selects job 1, placed paper job 2.
        {kPanelNoPushStart, kOnePush, 2, 1, 1, false},
        {kPanelNoPushStart, kOnePush, 4, kNone, 0, false},
        {kPanelNoPushStart, kOnePush, 1, kNone, 0, false},
        {kPanelNoPushStart, kTouchFree, 1, 1, 2, false},
        {kPanelNoPushStart, kTouchFree, 2, kNone, 0, false},
        {kPanelNoPushStart, kModeOther, 2, kNone, 0, false},
        {kPanelNoPushStart, kNotUsed, 1, kNone, 0, false},
        // No scanner: nothing.
        {kPanelNone, kOnePush, 1001, kNone, 0, false},
        {kPanelNone, kOnePush, 4, kNone, 0, false},
        {kPanelNone, kTouchFree, 1, kNone, 0, false},
    };
    for (const auto& c : cases) {
        // Left default-built; on an unexpected selection the message prints whatever
        // SelectCustomJob wrote into it.
        CustomJobChoice choice;
        bool selected = SelectCustomJob(c.event, c.mode, c.panel, choice);
        std::string what = "panel class " + std::to_string(c.panel) + ", mode " +
                           std::to_string(c.mode) + ", event " + std::to_string(c.event);
        if (c.group == kNone) {
            EXPECT_FALSE(selected) << what << " should select no job, got group " << choice.group
                                   << " job " << choice.job;
            continue;
        }
        // ASSERT ends the whole test, so the group, job and long-press checks never run on a
        // choice left unfilled, and later cases go unchecked after the first miss.
        ASSERT_TRUE(selected) << what << " should select a job";
        EXPECT_EQ(c.group, choice.group) << what;
        EXPECT_EQ(c.job, choice.job) << what;
        EXPECT_EQ(c.longPress, choice.longPress) << what;
    }
}

// Fixture for LookupCustomJob: a default job table that each test fills, plus the three outputs
// the lookup writes, which are the program path, its parameters and the tag.
class LookupCustomJobTest : public ::testing::Test {
protected:
    // Groups are numbered from 1, as in the tag and the selection, while the array is indexed from
    // 0. The job arrays inside a group are indexed from 0 too, so job 3 is index 2.
    JobGroup& Group(int n) { return m_table.groups[n - 1]; }
    JobTable m_table;
    std::string m_path;
    std::string m_parameters;
    std::string m_tag;
};

// Event 1003 selects group 1, job 3, which is index 2 of the short-press arrays. The tag is "G",
// the group, "-", the job, "=", the path, a space and the parameters.
TEST_F(LookupCustomJobTest, ShortAndLongEntriesGiveProgramParametersAndTag) {
    Group(1).jobPath[2] = "C:\\Capture\\cap.exe";
    Group(1).jobParam[2] = "/profile a4";
    Group(2).jobPathLong[9] = "C:\\Capture Long\\cap.exe";
    Group(2).jobParamLong[9] = "/ask";
    ASSERT_TRUE(
        LookupCustomJob(1003, kOnePush, kPanelImages128, m_table, m_path, m_parameters, m_tag));
    EXPECT_EQ("C:\\Capture\\cap.exe", m_path);
    EXPECT_EQ("/profile a4", m_parameters);
    EXPECT_EQ("G1-3=C:\\Capture\\cap.exe /profile a4", m_tag);

    // Cleared so the second check holds whether the lookup overwrites the parameters or appends to
    // them.
    m_parameters.clear();
    // For event 2020, (2020 - 2001) / 10 + 1 gives group 2 and (2020 - 2001) % 10 + 1 gives job
    // 10. That is index 9 of the long-press arrays, and the tag starts with "LG".
    ASSERT_TRUE(
        LookupCustomJob(2020, kTouchFree, kPanelText, m_table, m_path, m_parameters, m_tag));
    EXPECT_EQ("C:\\Capture Long\\cap.exe", m_path);
    EXPECT_EQ("/ask", m_parameters);
    EXPECT_EQ("LG2-10=C:\\Capture Long\\cap.exe /ask", m_tag);
}

// Job 2 of group 1 has only a long-press program, and its short-press parameters sit beside an
// empty short-press path. Event 6 on a button panel in one-push scanning and event 1002 both
// select the short press of job 2, so they find no program. Event 7 selects the long press.
TEST_F(LookupCustomJobTest, AJobWithOnlyALongPressProgramStartsOnlyOnLongPresses) {
    Group(1).jobPathLong[1] = "C:\\Long\\cap.exe";
    Group(1).jobParam[1] = "/short-only";
    EXPECT_FALSE(
        LookupCustomJob(6, kOnePush, kPanelNoPushButtons, m_table, m_path, m_parameters, m_tag))
        << "button 2 takes the short-press program, which is empty";
    EXPECT_FALSE(
        LookupCustomJob(1002, kOnePush, kPanelImages104, m_table, m_path, m_parameters, m_tag));
    ASSERT_TRUE(
        LookupCustomJob(7, kOnePush, kPanelNoPushButtons, m_table, m_path, m_parameters, m_tag));
    EXPECT_EQ("C:\\Long\\cap.exe", m_path);
    EXPECT_EQ("", m_parameters) << "the long press takes the long-press parameters";
    // The tag keeps the space after the path even when the parameters are empty.
    EXPECT_EQ("LG1-2=C:\\Long\\cap.exe ", m_tag);
}

// Event 4 is a single button event, which a job-list panel does not select. kPanelNone selects
// nothing even for a job event, so the program set for job 1 is never reached.
TEST_F(LookupCustomJobTest, NoSelectedJobGivesNothing) {
    Group(1).jobPath[0] = "C:\\Capture\\cap.exe";
    EXPECT_FALSE(
        LookupCustomJob(4, kOnePush, kPanelImages128, m_table, m_path, m_parameters, m_tag));
    EXPECT_FALSE(LookupCustomJob(1001, kOnePush, kPanelNone, m_table, m_path, m_parameters, m_tag));
}

// LaunchForEvent with settings, jobs and texts set in memory. The program
// named for the standard mode does not exist, so any attempt to start it
// shows up as a failure with its detail code.
class LaunchForEventTest : public ::testing::Test {
protected:
    // Each test starts in one-push scanning with custom jobs off and model 11 current. The
    // standard program path names a file that is never written. One language file serves as both
    // the language and the system language, and its product name matches the name in the registry
    // keys below.
    void SetUp() override {
        // Codes() is shared state that the assertions read, so it is reset both here and in
        // TearDown.
        Codes() = CodeState{};
        m_settings.record.Setting = kOnePush;
        m_settings.customJobsEnabled = 0;
        m_currentModel = 11;
        m_missingProgram = m_folder.File("missing.exe");
        ASSERT_TRUE(PathCopy(m_jobs.applicationPath, m_missingProgram.c_str()));
        std::string language = m_folder.Write(
            "ResENG.ini", std::string("[Language]\r\nUUProductName=") + kProduct +
                              "\r\nErrortitle=Tavrin Panel Error\r\nProgramExeFailed=failed\r\n");
        ASSERT_TRUE(PathCopy(Language().languageFile, language.c_str()));
        ASSERT_TRUE(PathCopy(Language().systemLanguageFile, language.c_str()));
    }
    // Removes the registry tree, the utility folder and the shared language and code state, so no
    // test sees what another left behind.
    void TearDown() override {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kProductKey);
        RemoveDirectoryA(UtilityFolder().c_str());
        Language() = LanguageState{};
        Codes() = CodeState{};
    }

    // The utility's install folder in the registry (a folder without the
    // utility in it).
    void RegisterUtility(const std::string& folder) {
        // ASSERT_EQ here returns only from this helper, not from the test, so a failed key
        // creation lets the test go on without the key. Writing under HKEY_LOCAL_MACHINE needs
        // write access to it.
        HKEY key;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kUtilityKey, 0, nullptr, 0,
                                                 KEY_WRITE, nullptr, &key, nullptr));
        // The size counts the terminating null, as a REG_SZ value stores it.
        RegSetValueExA(key, "InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       static_cast<DWORD>(folder.size() + 1));
        RegCloseKey(key);
    }
    // The folder is created empty when a test uses it, so any start of the utility from it fails
    // with "002".
    std::string UtilityFolder() const { return m_folder.File("Utility"); }

    static constexpr char kProduct[] = "Tavrin Launch Test Utility";
    // kUtilityKey lies under this key, so deleting this tree in TearDown removes both.
    static constexpr char kProductKey[] = "SOFTWARE\\Orlentex\\Tavrin Launch Test Utility";
    static constexpr char kUtilityKey[] =
        "SOFTWARE\\Orlentex\\Tavrin Launch Test Utility\\1.00.000";

    // The launch with the test's settings, job table and current model type.
    bool Launch(EventNumber& event, ModelType modelType) {
        // The context is built from the members at each call, so a test can change the settings,
        // the jobs or the current model between launches. The event is passed by reference because
        // LaunchForEvent may rewrite it, as event 20 becomes 2001.
        return LaunchForEvent(event, modelType, {m_settings, m_jobs, m_currentModel});
    }

    ScratchFolder m_folder;
    std::string m_missingProgram;
    SettingsState m_settings;
    JobsState m_jobs;
    ModelType m_currentModel = 0;
};

// Event 4 in one-push scanning gives "/eid B1", and the standard program is started. A missing
// file gives detail code "002" and a path through a missing folder gives "003". Model type 21 is
// accepted just like 11.
TEST_F(LaunchForEventTest, AMissingProgramInTheStandardModeFailsWithTheShellResult) {
    EventNumber event = 4;
    EXPECT_FALSE(Launch(event, 11));
    EXPECT_STREQ("002", Codes().detailCode) << "no such file";

    ASSERT_TRUE(PathCopy(m_jobs.applicationPath, m_folder.File("no folder\\cap.exe").c_str()));
    EXPECT_FALSE(Launch(event, 21));
    EXPECT_STREQ("003", Codes().detailCode) << "no such folder";
    EXPECT_FALSE(Codes().messageShown) << "the caller shows the message";
}

// Each case returns true with detail code "0000" and no message, which is how a launch that starts
// nothing looks. The cases are model type 0 or 13 (unlike 11, 21 and 22), a button mode not used
// or outside 1 to 3, an empty application path, and an event without a token.
TEST_F(LaunchForEventTest, NothingIsStartedWithoutAModelOrButtonModeOrProgramOrToken) {
    const struct {
        const char* what;
        int event;
        ModelType modelType;
        WORD mode;
        bool emptyPath;
    } cases[] = {
        {"model type 0", 4, 0, kOnePush, false},
        {"model type of another model", 4, 13, kOnePush, false},
        {"button mode not used", 4, 11, kNotUsed, false},
        {"button mode outside 1 to 3", 1003, 11, kModeOther, false},
        {"no application path", 4, 11, kOnePush, true},
        {"no token for an unknown event", 1101, 11, kOnePush, false},
    };
    for (const auto& c : cases) {
        m_settings.record.Setting = c.mode;
        if (c.emptyPath) {
            m_jobs.applicationPath[0] = '\0';
        }
        EventNumber event = c.event;
        EXPECT_TRUE(Launch(event, c.modelType)) << c.what << ": nothing to start";
        EXPECT_STREQ("0000", Codes().detailCode) << c.what;
        EXPECT_FALSE(Codes().messageShown) << c.what << ": nothing is shown";
    }
}

// Outside custom job mode, event 20 is rewritten to 2001, the long press of job 1, and the missing
// standard program fails. With customJobsEnabled at 2 or at 1, the event stays 20, has no token
// and starts nothing.
TEST_F(LaunchForEventTest, SetJobWithoutAJobIsServedAsTheFirstJobOnlyOutsideCustomJobMode) {
    EventNumber event = 20;
    EXPECT_FALSE(Launch(event, 11)) << "served as 2001, whose program is missing";
    EXPECT_EQ(2001u, event);

    m_settings.customJobsEnabled = 2;
    event = 20;
    EXPECT_TRUE(Launch(event, 11)) << "20 stays 20 and has no token";
    EXPECT_EQ(20u, event);

    m_settings.customJobsEnabled = 1;
    // Group 1, job 1 gets both programs, so serving event 20 as the first job would find a program
    // to start. The event staying 20 shows that it was not served that way.
    m_jobs.table = JobTable{};
    m_jobs.table.groups[0].jobPathLong[0] = m_missingProgram;
    m_jobs.table.groups[0].jobPath[0] = m_missingProgram;
    EXPECT_TRUE(Launch(event, 11));
    EXPECT_EQ(20u, event);
    EXPECT_FALSE(Codes().messageShown);
}

// In custom job mode, event 1003 selects group 1, job 3, whose program is missing. The failure
// goes through the message path, yet Launch returns true and leaves the main and detail codes as
// they were.
TEST_F(LaunchForEventTest, CustomJobFailureIsShownWithItsTagAndCountsAsDone) {
    m_settings.customJobsEnabled = 1;
    m_jobs.table.groups[0].jobPath[2] = m_missingProgram;
    SetMainCode("1234");
    SetDetailCode("5678");
    // With the flag set the box is suppressed; the failure path clears it.
    Codes().messageShown = TRUE;
    EventNumber event = 1003;
    EXPECT_TRUE(Launch(event, 11));
    EXPECT_FALSE(Codes().messageShown) << "the failure message path must clear the flag";
    EXPECT_STREQ("1234", Codes().mainCode) << "the codes stay as they are";
    EXPECT_STREQ("5678", Codes().detailCode);
}

// Event 10 is the utility. With no install folder registered, nothing starts and the detail code
// is "0001". With a registered folder that lacks the utility, every mode tries it and fails with
// "002", including kNotUsed and kModeOther, which start nothing for other events.
TEST_F(LaunchForEventTest, TheUtilityIsLookedUpInEveryButtonMode) {
    EventNumber event = 10;
    EXPECT_TRUE(Launch(event, 11)) << "no registry key: nothing started, nothing shown";
    EXPECT_STREQ("0001", Codes().detailCode);

    ASSERT_TRUE(CreateDirectoryA(UtilityFolder().c_str(), nullptr));
    RegisterUtility(UtilityFolder());
    for (WORD mode : {WORD{kOnePush}, WORD{kTouchFree}, WORD{kNotUsed}, kModeOther}) {
        m_settings.record.Setting = mode;
        // Reset so each mode's "002" comes from its own attempt and not from the one before.
        SetDetailCode("0000");
        EXPECT_FALSE(Launch(event, 11))
            << "mode " << mode << ": the utility should be tried (and is missing)";
        EXPECT_STREQ("002", Codes().detailCode) << "mode " << mode;
    }
    // Even with the folder registered, model type 0 starts nothing.
    EXPECT_TRUE(Launch(event, 0)) << "a model type of 0 starts nothing, not even it";
}

// In custom job mode a failed utility start goes the same way as a failed custom job: Launch
// returns true and the flag is cleared as the message is shown. Model type 22 is used here.
TEST_F(LaunchForEventTest, TheUtilityInCustomJobModeReportsAFailureWithTheMessage) {
    ASSERT_TRUE(CreateDirectoryA(UtilityFolder().c_str(), nullptr));
    RegisterUtility(UtilityFolder());
    m_settings.customJobsEnabled = 1;
    Codes().messageShown = TRUE;
    EventNumber event = 10;
    EXPECT_TRUE(Launch(event, 22));
    EXPECT_FALSE(Codes().messageShown);
}

TEST_F(LaunchForEventTest, AnInstallFolderWithoutRoomForTheUtilityStartsNothing) {
    // "C:\\" plus 250 characters makes a folder path of 253 characters. That leaves too little
    // room in a path buffer to add the utility's file name, so the launch ends as it does with no
    // folder registered, with "0001".
    RegisterUtility("C:\\" + std::string(250, 'u'));
    EventNumber event = 10;
    EXPECT_TRUE(Launch(event, 11));
    EXPECT_STREQ("0001", Codes().detailCode);
}

// Real starts of the recorder, in place of the programs: what the panel
// classes without a job list select, and the model names.
class LaunchStartsTest : public LaunchForEventTest {
protected:
    // The recorder writes each start into the file named by the log variable. Programs started by
    // the launch inherit the variable from this process.
    void SetUp() override {
        LaunchForEventTest::SetUp();
        m_log = m_folder.File("recorder.log");
        ASSERT_TRUE(SetEnvironmentVariableA(recorder::kLogVariable, m_log.c_str()));
    }
    void TearDown() override {
        // A null value deletes the variable, so later tests start programs without it.
        SetEnvironmentVariableA(recorder::kLogVariable, nullptr);
        LaunchForEventTest::TearDown();
    }

    // Copies the built recorder under the given name into the scratch folder. EXPECT rather than
    // ASSERT lets it return the path anyway, and a failed copy then shows up as a missing start.
    std::string Recorder(const char* name) {
        std::string path = m_folder.File(name);
        EXPECT_TRUE(CopyFileA(TAVRIN_WIN_BINARY_DIR "\\bin\\recorder.exe", path.c_str(), FALSE))
            << "the recorder is not built";
        return path;
    }

    // The start just made, once the recorder has logged it.
    recorder::Start NextStart() {
        // Polls the log every 20 ms for up to 10 s, which is 500 reads. m_seen counts the starts
        // already returned, so each call yields the first start not yet seen, and one launch
        // matches one call.
        for (int waited = 0; waited < 10000; waited += 20) {
            std::vector<recorder::Start> starts = recorder::ReadLog(m_log);
            if (starts.size() > m_seen) {
                return starts[m_seen++];
            }
            Sleep(20);
        }
        ADD_FAILURE() << "no program was started";
        // A default Start, whose empty fields then fail the caller's comparisons as well.
        return {};
    }

    std::string m_log;
    size_t m_seen = 0;
};

// With custom jobs on, jobs 1 to 4 of group 1 each get a short and a long recorder copy with their
// own arguments. The model type passed stays 11 while m_currentModel changes. The expected
// programs show models 1 and 3 taking the button selection and models 2 and 12 taking the
// start/stop selection.
TEST_F(LaunchStartsTest, ButtonPanelsStartTheShortOrLongPressProgramOfTheirGroupOneJob) {
    m_settings.customJobsEnabled = 1;
    for (int job = 1; job <= 4; ++job) {
        m_jobs.table.groups[0].jobPath[job - 1] =
            Recorder(("short" + std::to_string(job) + ".exe").c_str());
        m_jobs.table.groups[0].jobParam[job - 1] = "/short " + std::to_string(job);
        m_jobs.table.groups[0].jobPathLong[job - 1] =
            Recorder(("long" + std::to_string(job) + ".exe").c_str());
        m_jobs.table.groups[0].jobParamLong[job - 1] = "/long " + std::to_string(job);
    }
    const struct {
        ModelType model;
        WORD mode;
        int event;
        const char* program;
        const char* arguments;
    } cases[] = {
        {1, kOnePush, 4, "short1.exe", "/short 1"}, {1, kOnePush, 5, "long1.exe", "/long 1"},
        {3, kOnePush, 6, "short2.exe", "/short 2"}, {3, kOnePush, 7, "long2.exe", "/long 2"},
        {1, kOnePush, 9, "long3.exe", "/long 3"},   {1, kTouchFree, 1, "short4.exe", "/short 4"},
        {2, kOnePush, 2, "short1.exe", "/short 1"}, {12, kTouchFree, 1, "short2.exe", "/short 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("model " + std::to_string(c.model) + ", mode " + std::to_string(c.mode) +
                     ", event " + std::to_string(c.event));
        m_currentModel = c.model;
        m_settings.record.Setting = c.mode;
        EventNumber event = c.event;
        ASSERT_TRUE(Launch(event, 11));
        recorder::Start start = NextStart();
        // _stricmp because Windows paths compare without regard to case, so the started path may
        // differ from the expected one in case alone.
        EXPECT_EQ(0, _stricmp(m_folder.File(c.program).c_str(), start.program.c_str()))
            << start.program;
        EXPECT_EQ(c.arguments, start.arguments);
    }
}

TEST_F(LaunchStartsTest, TheStandardModeNamesTheModelOfTheScannerCode) {
    ASSERT_TRUE(PathCopy(m_jobs.applicationPath, Recorder("capture.exe").c_str()));
    // In the standard mode the arguments are "/eid", the event token, "/sid" and the name that the
    // model type maps to.
    const struct {
        ModelType modelType;
        WORD mode;
        int event;
        const char* arguments;
    } cases[] = {
        {11, kOnePush, 2, "/eid SB /sid Brisko"},
        {21, kTouchFree, 7, "/eid LB2 /sid Velonix"},
        {22, kTouchFree, 1, "/eid FL /sid Veloview"},
        // A pair that acceptance keeps away: nothing between the switches.
        {22, kTouchFree, 4, "/eid  /sid Veloview"},
    };
    for (const auto& c : cases) {
        m_settings.record.Setting = c.mode;
        EventNumber event = c.event;
        ASSERT_TRUE(Launch(event, c.modelType));
        EXPECT_EQ(c.arguments, NextStart().arguments) << "model type " << c.modelType;
    }
}

// A capture program finds its own files beside it, whatever folder the
// process that starts it happens to be in.
TEST_F(LaunchStartsTest, TheProgramStartsInItsOwnFolder) {
    // The folder name contains a space. The ASSERT_NE makes sure this process is not already in
    // that folder, so the folder check can pass only if the launch sets the folder itself.
    std::string programFolder = m_folder.File("Capture App");
    ASSERT_TRUE(CreateDirectoryA(programFolder.c_str(), nullptr));
    std::string capture = programFolder + "\\capture.exe";
    ASSERT_TRUE(CopyFileA(TAVRIN_WIN_BINARY_DIR "\\bin\\recorder.exe", capture.c_str(), FALSE));
    ASSERT_TRUE(PathCopy(m_jobs.applicationPath, capture.c_str()));
    char ours[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof(ours), ours);
    ASSERT_NE(0, _stricmp(ours, programFolder.c_str()));

    m_settings.record.Setting = kOnePush;
    EventNumber event = 4;
    ASSERT_TRUE(Launch(event, 11));
    recorder::Start start = NextStart();
    EXPECT_EQ(0, _stricmp(programFolder.c_str(), start.folder.c_str())) << start.folder;
    DeleteFileA(capture.c_str());
    RemoveDirectoryA(programFolder.c_str());
}

// 3 + 300 + 12 characters make 315, over the 260 of MAX_PATH. StartProgram reports a Win32 error
// code rather than a start.
TEST(StartProgramTest, APathLongerThanAPathBufferStartsNothing) {
    std::string tooLong = "C:\\" + std::string(300, 'p') + "\\capture.exe";
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, StartProgram(tooLong, ""));
}

// A program path with spaces names that program and no other: a launcher
// that split it at the space would find "Util.exe" and try that.
TEST(StartProgramTest, APathWithSpacesNeverStartsAProgramNamedByItsFirstWord) {
    // Util.exe lies beside the "Util Dir" folder, whose UserUtility.exe is never written. Started
    // whole, the path gives ERROR_FILE_NOT_FOUND. Split at the space, it would reach Util.exe, a
    // text file, which gives ERROR_BAD_FORMAT, as the last test shows.
    ScratchFolder folder;
    folder.Write("Util.exe", "not a program");
    std::string spaced = folder.File("Util Dir");
    ASSERT_TRUE(CreateDirectoryA(spaced.c_str(), nullptr));
    // Tried with and without parameters, as launches pass both kinds.
    for (const char* parameters : {"", "/eid B1"}) {
        EXPECT_EQ(ERROR_FILE_NOT_FOUND, StartProgram(spaced + "\\UserUtility.exe", parameters))
            << "parameters \"" << parameters << "\"";
    }
    RemoveDirectoryA(spaced.c_str());
}

TEST(StartProgramTest, AFileThatIsNoProgramIsReportedAsBadFormat) {
    ScratchFolder folder;
    std::string fake = folder.Write("fake.exe", "not a program");
    // A text file named .exe is found but cannot be run, so the code differs from the
    // file-not-found cases.
    EXPECT_EQ(ERROR_BAD_FORMAT, StartProgram(fake, ""));
}

}  // namespace
