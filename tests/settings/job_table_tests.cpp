/*
 * Checks how LoadJobTable fills Jobs().table and Jobs().applicationPath from the job file that
 * Settings().jobFile names. It covers the group and job labels and texts, which depend on the
 * current model type, and the job states, which depend on the custom job switch. Each test first
 * writes the file through UseJobFile, then loads, then reads the groups through the 1-based Group
 * helper. The model type, the switch and the path are process-wide, so SetUp and TearDown put them
 * back and no test sees another's values.
 */
#include "settings/job_table.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/owners.h"
#include "settings/settings.h"
#include "models/model_types.h"
#include "tests/support/scratch_folder.h"

namespace {

class JobTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Points the settings at a file in this test's scratch folder that is not created, so
        // every test starts with no job file until it writes one.
        UseJobFile("");
        // Model type 11 puts the label, a space and the name into each text, which is the form the
        // "G01 " and "J01 " expectations of the other tests assume.
        CurrentModelType() = 11;
        // Standard mode: the job states come from the LCD Enable section and the custom job keys
        // are not read.
        Settings().customJobsEnabled = 0;
    }
    // Restores the globals the tests change, so that later tests in the same binary get no model
    // type, no custom jobs and no path into this fixture's folder.
    void TearDown() override {
        CurrentModelType() = 0;
        Settings().customJobsEnabled = 0;
        Settings().jobFile[0] = '\0';
    }

    // Writes ScanButton.ini with this content and points the settings at it;
    // an empty content means no file at all.
    void UseJobFile(const std::string& content) {
        std::string file = content.empty() ? m_folder.File("ScanButton.ini")
                                           : m_folder.Write("ScanButton.ini", content);
        // A fatal assertion in this void helper returns only from the helper, not from the test;
        // the path copy must succeed or the load would read some other file.
        ASSERT_TRUE(PathCopy(Settings().jobFile, file.c_str()));
    }

    // n counts from 1 like the G1 to G10 keys, so Group(1) is groups[0]; nothing checks the range.
    const JobGroup& Group(int n) { return Jobs().table.groups[n - 1]; }

    ScratchFolder m_folder;
};

TEST_F(JobTableTest, WithoutJobFileEveryLineIsItsLabelAndASpaceAndEveryJobIsDisabled) {
    // A stale path set beforehand shows that a load without a file empties the path instead of
    // keeping it.
    PathCopy(Jobs().applicationPath, "C:\\Old\\Capture.exe");
    ASSERT_TRUE(LoadJobTable());
    EXPECT_STREQ("", Jobs().applicationPath) << "a load without file must empty the path";
    const char* groupTexts[] = {"G01 ", "G02 ", "G03 ", "G04 ", "G05 ",
                                "G06 ", "G07 ", "G08 ", "G09 ", "G10 "};
    const char* jobTexts[] = {"J01 ", "J02 ", "J03 ", "J04 ", "J05 ",
                              "J06 ", "J07 ", "J08 ", "J09 ", "J10 "};
    for (int n = 1; n <= kJobGroups; ++n) {
        EXPECT_EQ(n, Group(n).groupNumber);
        EXPECT_EQ(groupTexts[n - 1], Group(n).groupText);
        for (int m = 1; m <= kJobsPerGroup; ++m) {
            EXPECT_EQ(jobTexts[m - 1], Group(n).jobText[m - 1]) << "group " << n << " job " << m;
            EXPECT_EQ(kJobDisabled, Group(n).jobState[m - 1]) << "group " << n << " job " << m;
        }
    }
}

TEST_F(JobTableTest, LabelsAndLinesFollowThePanelClass) {
    // Keys are unpadded (G1, G10-10) while labels are zero-padded (G01, J10); G1-9 and G10-10 test
    // a one-digit and a two-digit job number.
    UseJobFile(
        "[LCD Group]\nG1=Invoices\nG10=Archive\n"
        "[LCD Job]\nG1-1=Scan A4\nG10-10=Last\nG1-9=Ninth\n");
    struct Case {
        ModelType model;
        const char* groupLabel1;
        const char* groupText1;
        const char* groupLabel10;
        const char* groupText10;
        const char* jobLabel9;
        const char* jobText9;
        const char* jobLabel10;
        const char* jobText10of10;
        const char* emptyGroupText;
    };
    // Models 11, 0, 38 and 12 give "label name" and a bare "G02 " for a group without a name; 13,
    // 21 and 33 use "G:01" labels with the bare name and an empty text; 28 keeps "G01" labels but
    // also gives bare names and empty texts.
    const Case cases[] = {
        {11, "G01", "G01 Invoices", "G10", "G10 Archive", "J09", "J09 Ninth", "J10", "J10 Last",
         "G02 "},
        {13, "G:01", "Invoices", "G:10", "Archive", "J:09", "Ninth", "J:10", "Last", ""},
        {21, "G:01", "Invoices", "G:10", "Archive", "J:09", "Ninth", "J:10", "Last", ""},
        {33, "G:01", "Invoices", "G:10", "Archive", "J:09", "Ninth", "J:10", "Last", ""},
        {28, "G01", "Invoices", "G10", "Archive", "J09", "Ninth", "J10", "Last", ""},
        {0, "G01", "G01 Invoices", "G10", "G10 Archive", "J09", "J09 Ninth", "J10", "J10 Last",
         "G02 "},
        {38, "G01", "G01 Invoices", "G10", "G10 Archive", "J09", "J09 Ninth", "J10", "J10 Last",
         "G02 "},
        {12, "G01", "G01 Invoices", "G10", "G10 Archive", "J09", "J09 Ninth", "J10", "J10 Last",
         "G02 "},
    };
    // The same file is loaded again for each model, so every load has to rebuild the labels and
    // texts from the current model and not keep those of the previous case.
    for (const Case& c : cases) {
        SCOPED_TRACE("model type " + std::to_string(c.model));
        CurrentModelType() = c.model;
        ASSERT_TRUE(LoadJobTable());
        EXPECT_EQ(c.groupLabel1, Group(1).groupLabel);
        EXPECT_EQ(c.groupText1, Group(1).groupText);
        EXPECT_EQ(c.groupLabel10, Group(10).groupLabel);
        EXPECT_EQ(c.groupText10, Group(10).groupText);
        EXPECT_EQ(c.jobLabel9, Group(1).jobLabel[8]);
        EXPECT_EQ(c.jobText9, Group(1).jobText[8]);
        EXPECT_EQ(c.jobLabel10, Group(10).jobLabel[9]);
        EXPECT_EQ(c.jobText10of10, Group(10).jobText[9]);
        EXPECT_EQ(c.emptyGroupText, Group(2).groupText);
    }
}

TEST_F(JobTableTest, KeysWithLeadingZerosAreNotRead) {
    // "G01" is not "G1": the group name, the job name and the enable key in this file are all
    // missed, so group 1 stays at its defaults.
    UseJobFile("[LCD Group]\nG01=Zero\n[LCD Job]\nG01-01=Zero\n[LCD Enable]\nG01-01=1\n");
    ASSERT_TRUE(LoadJobTable());
    EXPECT_EQ("G01 ", Group(1).groupText);
    EXPECT_EQ("J01 ", Group(1).jobText[0]);
    EXPECT_EQ(kJobDisabled, Group(1).jobState[0]);
}

TEST_F(JobTableTest, OnlyEnableValueOneEnablesAJobInTheStandardMode) {
    // Values traced against the expectations: 1, 01 and "1 job" enable, while 0, 2, 3, an empty
    // value, -1 and the absent G1-9 and G1-10 do not, so the value counts by its leading number
    // being one.
    UseJobFile(
        "[LCD Enable]\nG1-1=1\nG1-2=0\nG1-3=2\nG1-4=3\nG1-5=01\nG1-6=1 job\nG1-7=\nG1-8=-1\n"
        "G10-10=1\n");
    ASSERT_TRUE(LoadJobTable());
    const int expected[kJobsPerGroup] = {kJobEnabled,  kJobDisabled, kJobDisabled, kJobDisabled,
                                         kJobEnabled,  kJobEnabled,  kJobDisabled, kJobDisabled,
                                         kJobDisabled, kJobDisabled};
    for (int m = 1; m <= kJobsPerGroup; ++m) {
        EXPECT_EQ(expected[m - 1], Group(1).jobState[m - 1]) << "job G1-" << m;
    }
    EXPECT_EQ(kJobEnabled, Group(10).jobState[9]) << "job G10-10";
}

TEST_F(JobTableTest, StandardModeReadsNoCustomKeysAndTheNextLoadFollowsTheSwitch) {
    // The same file is loaded in both modes; the Enable value 3 would not enable the job in
    // standard mode.
    UseJobFile(
        "[LCD Custom Job]\nPath_G1-1=C:\\Apps\\Short.exe\nParam_G1-1=-a\n"
        "[LCD Enable]\nG1-1=3\n");
    ASSERT_TRUE(LoadJobTable());
    EXPECT_EQ("", Group(1).jobPath[0]);
    EXPECT_EQ("", Group(1).jobParam[0]);
    EXPECT_EQ(kJobDisabled, Group(1).jobState[0]);

    // The switch is read at load time, so flipping it in the settings without rewriting the file
    // changes the next load.
    Settings().customJobsEnabled = 1;
    ASSERT_TRUE(LoadJobTable());
    EXPECT_EQ("C:\\Apps\\Short.exe", Group(1).jobPath[0]);
    EXPECT_EQ("-a", Group(1).jobParam[0]);
    EXPECT_EQ(kJobEnabled, Group(1).jobState[0]);
}

TEST_F(JobTableTest, CustomJobModeEnablesJobsByTheirProgramsAlone) {
    Settings().customJobsEnabled = 1;
    // Path_ keys fill the short-press program and Path_L keys the long-press one, each with a
    // Param_ key of the same form.
    UseJobFile(
        "[LCD Custom Job]\n"
        "Path_G1-1=C:\\Apps\\Short.exe\nParam_G1-1=/s 1\n"
        "Path_LG1-2=C:\\Apps\\Long.exe\nParam_LG1-2=/l 2\n"
        "Param_G1-3=/only-param\n"
        "Param_LG1-4=/only-long-param\n"
        "Path_G10-10=C:\\Apps\\Ten.exe\nPath_LG10-10=C:\\Apps\\TenLong.exe\n"
        "[LCD Enable]\nG1-3=1\nG1-5=1\n");
    ASSERT_TRUE(LoadJobTable());
    const JobGroup& g1 = Group(1);
    EXPECT_EQ(kJobEnabled, g1.jobState[0]) << "short-press path only";
    EXPECT_EQ("C:\\Apps\\Short.exe", g1.jobPath[0]);
    EXPECT_EQ("/s 1", g1.jobParam[0]);
    EXPECT_EQ(kJobEnabled, g1.jobState[1]) << "long-press path only";
    EXPECT_EQ("", g1.jobPath[1]);
    EXPECT_EQ("C:\\Apps\\Long.exe", g1.jobPathLong[1]);
    EXPECT_EQ("/l 2", g1.jobParamLong[1]);
    // The parameter is still stored even though the job stays disabled.
    EXPECT_EQ(kJobDisabled, g1.jobState[2]) << "a parameter without a program enables nothing";
    EXPECT_EQ("/only-param", g1.jobParam[2]);
    // A long-press parameter without a long-press program enables nothing either.
    EXPECT_EQ(kJobDisabled, g1.jobState[3]);
    EXPECT_EQ(kJobDisabled, g1.jobState[4]) << "LCD Enable has no say in custom job mode";
    // A job with both programs is enabled and keeps both paths.
    EXPECT_EQ(kJobEnabled, Group(10).jobState[9]);
    EXPECT_EQ("C:\\Apps\\TenLong.exe", Group(10).jobPathLong[9]);
}

TEST_F(JobTableTest, CustomJobKeysOutsideTheirSectionAreNotRead) {
    Settings().customJobsEnabled = 1;
    // Before any section header, in a section without a name, and in the job
    // names' section: none of these is the custom-job section.
    UseJobFile(
        "Path_G1-1=C:\\Apps\\Top.exe\n"
        "[]\nPath_G1-2=C:\\Apps\\Unnamed.exe\n"
        "[LCD Job]\nPath_G1-3=C:\\Apps\\Names.exe\n");
    ASSERT_TRUE(LoadJobTable());
    // Jobs 1 to 3 are the three misplaced keys; each stays empty and disabled.
    for (int m = 1; m <= 3; ++m) {
        EXPECT_EQ("", Group(1).jobPath[m - 1]) << "job G1-" << m;
        EXPECT_EQ(kJobDisabled, Group(1).jobState[m - 1]) << "job G1-" << m;
    }
}

TEST_F(JobTableTest, LongValuesAreCutTo511Characters) {
    std::string name(600, 'n');
    UseJobFile("[LCD Group]\nG1=" + name + "\n[LCD Job]\nG1-1=" + name + "\n");
    // Model 13 keeps the text as the bare name, so the 511-character check sees no label prefix in
    // front of the cut value.
    CurrentModelType() = 13;
    ASSERT_TRUE(LoadJobTable());
    EXPECT_EQ(std::string(511, 'n'), Group(1).groupText);
    EXPECT_EQ(std::string(511, 'n'), Group(1).jobText[0]);
    // ReadIniString cuts the same value to the same length, so the table's cut matches a plain
    // read of the key.
    EXPECT_EQ(std::string(511, 'n'), ReadIniString("LCD Group", "G1", Settings().jobFile));
}

TEST_F(JobTableTest, ApplicationPathLongerThan259CharactersIsRefusedNotCut) {
    // "C:\\" is 3 characters, so 3 + 256 = 259, the longest path taken; 3 + 297 = 300 is over it.
    std::string fits = "C:\\" + std::string(256, 'p');     // 259 characters
    std::string tooLong = "C:\\" + std::string(297, 'p');  // 300 characters
    UseJobFile("[Application]\nPath=" + fits + "\n");
    ASSERT_TRUE(LoadJobTable());
    EXPECT_EQ(fits, Jobs().applicationPath);

    // The refused path leaves an empty path, not the 259-character path of the previous load.
    UseJobFile("[Application]\nPath=" + tooLong + "\n");
    ASSERT_TRUE(LoadJobTable());
    EXPECT_STREQ("", Jobs().applicationPath)
        << "a cut path could name another program; the value must be refused";
}

TEST_F(JobTableTest, ResetEmptiesEveryGroupAndJob) {
    Settings().customJobsEnabled = 1;
    UseJobFile(
        "[Application]\nPath=C:\\Apps\\Capture.exe\n[LCD Group]\nG3=Name\n[LCD Job]\nG3-4=Job\n"
        "[LCD Custom Job]\nPath_G3-4=C:\\a.exe\nParam_G3-4=p\nPath_LG3-4=C:\\b.exe\n"
        "Param_LG3-4=q\n");
    ASSERT_TRUE(LoadJobTable());
    ResetJobTable();
    const JobGroup& g3 = Group(3);
    // After a load group 3 has number 3; a reset gives 0.
    EXPECT_EQ(0, g3.groupNumber);
    EXPECT_EQ("", g3.groupText);
    EXPECT_EQ(kJobDisabled, g3.jobState[3]);
    EXPECT_EQ("", g3.jobText[3]);
    EXPECT_EQ("", g3.jobPath[3]);
    EXPECT_EQ("", g3.jobParam[3]);
    EXPECT_EQ("", g3.jobPathLong[3]);
    EXPECT_EQ("", g3.jobParamLong[3]);
    EXPECT_STREQ("C:\\Apps\\Capture.exe", Jobs().applicationPath)
        << "only a load changes the application path";
}

// Another handle on the job file: one that writes, or shares nothing, makes
// the file unreadable for now, and the table and path stay as the last load
// left them; readers that let others read are no obstacle.
TEST_F(JobTableTest, AJobFileBeingWrittenOrHeldWholeKeepsTheLastTable) {
    struct Case {
        const char* other;
        DWORD access;
        DWORD share;
        bool readable;
    };
    // Only the read-only handles that share reading leave the file loadable; any writer or a
    // handle that shares nothing blocks the load.
    const Case cases[] = {
        {"held without sharing", GENERIC_READ | GENERIC_WRITE, 0, false},
        {"written, reading shared", GENERIC_WRITE, FILE_SHARE_READ, false},
        {"written, all shared", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
        {"read, reading shared", GENERIC_READ, FILE_SHARE_READ, true},
        {"read, all shared", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other);
        // The old content is loaded first and the new content written before the other handle
        // opens, so a readable load must show New and a blocked one must still show Old.
        UseJobFile("[Application]\nPath=C:\\Apps\\Old.exe\n[LCD Group]\nG1=Old\n");
        ASSERT_TRUE(LoadJobTable());
        UseJobFile("[Application]\nPath=C:\\Apps\\New.exe\n[LCD Group]\nG1=New\n");
        HandleOwner other(CreateFileA(Settings().jobFile, c.access, c.share, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_NE(INVALID_HANDLE_VALUE, other.get());
        // LoadJobTable reports false for a file it cannot read.
        EXPECT_EQ(c.readable, LoadJobTable());
        EXPECT_EQ(c.readable ? "G01 New" : "G01 Old", Group(1).groupText);
        EXPECT_STREQ(c.readable ? "C:\\Apps\\New.exe" : "C:\\Apps\\Old.exe",
                     Jobs().applicationPath);
        // Closing the other handle must make the file loadable again within the same case.
        other.reset();
        EXPECT_TRUE(LoadJobTable()) << "readable again once the other handle is closed";
        EXPECT_EQ("G01 New", Group(1).groupText);
    }
}

}  // namespace
