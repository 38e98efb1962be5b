/*
 * Tests LoadPanelMessages, which fills the PanelMessages slots from the language file according to
 * the model type. The fixture writes a scratch language file that gives each Lcd key as "<key>
 * text", optionally leaving some keys out, and points the global Language() path at it. Every slot
 * is prefilled, so written, emptied and untouched slots can be told apart. kSlots gives the
 * expected two-line and four-line entry for each slot, and Codes().detailCode shows which missing
 * keys are reported.
 */
#include "panel/panel_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "texts/coded_message.h"
#include "texts/language.h"
#include "models/model_types.h"
#include "tests/support/scratch_folder.h"

namespace {

const char* const kTwoLineKeys[] = {
    "LcdRefPlateF1",
    "LcdRefPlateF2",
    "LcdRefPlateB1",
    "LcdRefPlateB2",
    "LcdCleanRoller1",
    "LcdCleanRoller2",
    "LcdReplaceRoller1",
    "LcdReplaceRoller2",
    "LcdIonizer1",
    "LcdIonizer2",
    "LcdJam",
    "LcdStuckPaper",
    "LcdDoubleFeed",
    "LcdStapleDetected",
    "LcdDoorOpen",
    "LcdSystem",
    "LcdScanning",
    "LcdUU",
    "LcdDFS1",
    "LcdDFS2",
    "LcdDogEar1",
    "LcdDogEar2",
    "LcdScanStart",
    "LcdStartVKT",
};

// Slot by slot: what model type 11 and the four-line models 13, 14 and 20
// hold. nullptr: the slot is not written for that model. "" : set empty. A
// name beginning with "Lcd" is the key whose value the language file below
// gives as "<key> text"; anything else is a literal.
struct SlotCase {
    int slot;
    const char* twoLine;
    const char* fourLine;
};

const SlotCase kSlots[] = {
    {0, "LcdRefPlateF1", "LcdQ7RefPlateF1"},
    {1, "LcdRefPlateF2", "LcdQ7RefPlateF2"},
    {2, "LcdRefPlateB1", "LcdQ7RefPlateF3"},
    {3, "LcdRefPlateB2", "LcdQ7RefPlateF4"},
    {4, "LcdCleanRoller1", "LcdQ7RefPlateB1"},
    {5, "LcdCleanRoller2", "LcdQ7RefPlateB2"},
    {6, "LcdReplaceRoller1", "LcdQ7RefPlateB3"},
    {7, "LcdReplaceRoller2", "LcdQ7RefPlateB4"},
    {8, "LcdIonizer1", "LcdQ7CleanRoller1"},
    {9, "LcdIonizer2", "LcdQ7CleanRoller2"},
    {10, "", "LcdQ7CleanRoller3"},
    {11, "", "LcdQ7CleanRoller4"},
    {12, "", "LcdQ7ReplaceRoller1"},
    {13, "", "LcdQ7ReplaceRoller2"},
    {14, "", "LcdQ7ReplaceRoller3"},
    {15, "", "LcdQ7ReplaceRoller4"},
    {16, "LcdJam", "LcdQ7Jam1"},
    {17, "LcdStuckPaper", "LcdQ7Jam2"},
    {18, "LcdDoubleFeed", "LcdQ7Jam3"},
    {19, "LcdStapleDetected", "LcdQ7StuckPaper1"},
    {20, "LcdDoorOpen", "LcdQ7StuckPaper2"},
    {21, "LcdSystem", "LcdQ7StuckPaper3"},
    {22, "", "LcdQ7DoubleFeed1"},
    {23, "", "LcdQ7DoubleFeed2"},
    {24, "", "LcdQ7DoubleFeed3"},
    {25, "", "LcdQ7DoorOpen1"},
    {26, "", "LcdQ7DoorOpen2"},
    {27, "", "LcdQ7DoorOpen3"},
    {28, "", "LcdQ7System1"},
    {29, "", "LcdQ7System2"},
    {30, "", "LcdQ7System3"},
    {31, "LcdScanning", "LcdQ7Scanning1"},
    {32, "", "LcdQ7Scanning2"},
    {33, "", "LcdQ7Scanning3"},
    {34, "", "LcdQ7Scanning4"},
    {35, "", "LcdQ7Cleaning1"},
    {36, "", "LcdQ7Cleaning2"},
    {37, "", "LcdQ7Cleaning3"},
    {38, "", "LcdQ7Cleaning4"},
    {39, "G00", "G:00"},
    {40, "LcdUU", "LcdQ7UU1"},
    {41, "", "LcdQ7UU2"},
    {42, "", "LcdQ7UU3"},
    {43, "LcdScanStart", "LcdScanStart"},
    {44, "LcdStartVKT", "LcdStartVKT"},
    {45, "UF0123456789", "UF0123456789"},
    {46, "UFGJ", "UFGJ"},
    {47, "0123456789", "0123456789"},
    {48, "LcdDFS1", "LcdQ7DFS1"},
    {49, "LcdDFS2", "LcdQ7DFS2"},
    {50, nullptr, "LcdQ7DFS3"},
    {51, nullptr, "LcdQ7DFS4"},
    {52, "LcdDogEar1", nullptr},
    {53, "LcdDogEar2", nullptr},
};
// A slot added to PanelMessages without a row here stops the build instead of going unchecked.
static_assert(sizeof(kSlots) / sizeof(kSlots[0]) == kPanelMessageSlots, "one case per slot");

// Turns a table entry into the slot's expected text the same way UseLanguageFile writes values:
// "LcdJam" gives "LcdJam text", while "G:00" and "" stay as they are.
std::string Expected(const char* entry) {
    std::string text = entry;
    return text.compare(0, 3, "Lcd") == 0 ? text + " text" : text;
}

class PanelMessagesTest : public ::testing::Test {
protected:
    // Every test starts from a full language file. All slots hold "before" so slots a load leaves
    // alone stand out, and the detail code is "0000" so a code set by the load can be seen.
    void SetUp() override {
        UseLanguageFile({});
        FillSlots("before");
        SetDetailCode("0000");
    }
    // Empties the shared language file path so that no later test reads this test's scratch file.
    void TearDown() override { Language().languageFile[0] = '\0'; }

    // A language file with every panel key as "<key> text", less the keys
    // named in missing.
    void UseLanguageFile(const std::vector<std::string>& missing) {
        std::string content = "[Language]\r\n";
        for (const SlotCase& c : kSlots) {
            for (const char* key : {c.twoLine, c.fourLine}) {
                // Only Lcd keys are written: literals and "" equal their Expected text, and null
                // entries are skipped.
                if (key && Expected(key) != key && !IsMissing(missing, key)) {
                    content += std::string(key) + "=" + key + " text\r\n";
                }
            }
        }
        std::string file = m_folder.Write("ResENG.ini", content);
        // The loader takes its file from Language().languageFile. The ASSERT ends set-up if the
        // scratch path cannot be copied there.
        ASSERT_TRUE(PathCopy(Language().languageFile, file.c_str()));
    }

    static bool IsMissing(const std::vector<std::string>& missing, const char* key) {
        for (const std::string& m : missing) {
            if (m == key) {
                return true;
            }
        }
        return false;
    }

    void FillSlots(const char* text) {
        for (std::string& slot : m_messages.slots) {
            slot = text;
        }
    }

    // An ASSERT in a helper returns only from the helper, so after a failed load the calling test
    // still runs its checks.
    void Load(ModelType model) { ASSERT_TRUE(LoadPanelMessages(model, m_messages)); }

    const std::string& Slot(int slot) { return m_messages.slots[slot]; }

    ScratchFolder m_folder;
    PanelMessages m_messages;
};

// Model 11 writes each slot that has a two-line entry and empties those marked "". It leaves slots
// 50 and 51 at "before".
TEST_F(PanelMessagesTest, ModelTypeElevenFillsTheTwoLineColumn) {
    Load(11);
    for (const SlotCase& c : kSlots) {
        std::string expected = c.twoLine ? Expected(c.twoLine) : "before";
        EXPECT_EQ(expected, Slot(c.slot)) << "slot " << c.slot;
    }
}

// Refilling before each load keeps one model's results from hiding a slot that the next model
// skips. Model 20 alone also fills slots 52 and 53 with the two-line dog-ear texts.
TEST_F(PanelMessagesTest, FourLineModelsFillTheQ7ColumnAndOnlyModel20HasDogEars) {
    for (ModelType model : {13, 14, 20}) {
        SCOPED_TRACE("model type " + std::to_string(model));
        FillSlots("before");
        Load(model);
        for (const SlotCase& c : kSlots) {
            std::string expected = c.fourLine ? Expected(c.fourLine) : "before";
            if (model == 20 && !c.fourLine) {
                expected = Expected(c.twoLine);
            }
            EXPECT_EQ(expected, Slot(c.slot)) << "slot " << c.slot;
        }
    }
}

// Model 11 empties the slots that only the four-line column uses but never writes 50 and 51, so
// model 13's third and fourth DFS lines survive. The listed slots are a sample of those emptied.
TEST_F(PanelMessagesTest, ModelElevenAfterModel13KeepsTheThirdAndFourthDfsLines) {
    Load(13);
    Load(11);
    EXPECT_EQ("LcdQ7DFS3 text", Slot(50));
    EXPECT_EQ("LcdQ7DFS4 text", Slot(51));
    for (int slot : {10, 15, 22, 30, 32, 34, 35, 38, 41, 42}) {
        EXPECT_EQ("", Slot(slot)) << "four-line slot " << slot << " must be emptied";
    }
}

// Models outside both groups, including 0 and 38 (past the class table), write only slots 43 to
// 47, whose two columns hold the same entry.
TEST_F(PanelMessagesTest, OtherModelsWriteOnlySlots43To47) {
    for (ModelType model : {0, 12, 21, 22, 28, 38}) {
        SCOPED_TRACE("model type " + std::to_string(model));
        FillSlots("before");
        Load(model);
        for (const SlotCase& c : kSlots) {
            std::string expected = c.slot >= 43 && c.slot <= 47 ? Expected(c.twoLine) : "before";
            EXPECT_EQ(expected, Slot(c.slot)) << "slot " << c.slot;
        }
    }
}

// A missing start-screen key empties its slot and sets detail code "0006", yet Load still reports
// success.
TEST_F(PanelMessagesTest, MissingStartScreenKeyEmptiesItsSlotAndSetsDetailCode) {
    UseLanguageFile({"LcdScanStart"});
    Load(11);
    EXPECT_EQ("", Slot(43));
    EXPECT_STREQ("0006", Codes().detailCode);
}

TEST_F(PanelMessagesTest, MissingMessageKeyEmptiesItsSlotAndLeavesDetailCode) {
    UseLanguageFile({"LcdJam", "LcdQ7Jam1", "LcdDogEar1"});
    // The code is preset so the checks show it is neither set nor reset.
    SetDetailCode("1234");
    Load(11);
    EXPECT_EQ("", Slot(16));
    EXPECT_STREQ("1234", Codes().detailCode) << "LcdJam and LcdDogEar1 are looked up quietly";
    // The same file is reloaded for model 13, whose slot 16 comes from LcdQ7Jam1.
    Load(13);
    EXPECT_EQ("", Slot(16));
    EXPECT_STREQ("1234", Codes().detailCode) << "LcdQ7Jam1 is looked up quietly";
}

// Model 11 above missed LcdDogEar1 quietly, but a missing dog-ear key under model 20 is reported.
TEST_F(PanelMessagesTest, MissingDogEarKeyOfModel20SetsDetailCode) {
    UseLanguageFile({"LcdDogEar2"});
    Load(20);
    EXPECT_EQ("", Slot(53));
    EXPECT_STREQ("0006", Codes().detailCode);
}

}  // namespace
