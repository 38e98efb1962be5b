// The panel upload against the emulated scanner: what reaches the scanner for
// each image format, the text page, the job map and the button-mode flag, in
// which order, and what happens when the scanner cannot be held or refuses a
// write. The expected bytes are worked out here from the image store and job
// table, independently of the program's packing tables.

#include "panel/panel_upload.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "device/transport.h"
#include "settings/job_table.h"
#include "models/model_types.h"
#include "panel/panel_renderer.h"
#include "tests/support/emulator_fixture.h"

namespace scannertest {
namespace {

// The images the uploads send: the test's own store.
PanelImageStore& Store() {
    // One store for the whole test binary, refilled in every SetUp; Upload hands it to the upload,
    // or a null pointer when images are left out.
    static PanelImageStore store;
    return store;
}

// Every image different, every byte of it too.
void FillStore() {
    PanelImageStore& store = Store();
    for (int image = 0; image < kPanelImageCount; ++image) {
        for (int i = 0; i < kPanelImageBytes; ++i) {
            // Byte i of image n is n * 31 + i * 7 + 1 kept to 8 bits, so image 2 byte 3 is 62 + 21
            // + 1 = 84, and an image sent in the wrong place or shifted by a byte shows up as
            // other bytes.
            store.images[image].bytes[i] = static_cast<uint8_t>(image * 31 + i * 7 + 1);
        }
    }
}

// The whole stored image, kPanelImageBytes long, as format A and the extra images send it.
sim::Bytes Whole(int image) {
    const uint8_t* bytes = Store().images[image].bytes;
    return sim::Bytes(bytes, bytes + kPanelImageBytes);
}

// The first 13 bytes of the first 13 rows.
sim::Bytes Small(int image) {
    // Rows lie 16 bytes apart, so this takes offsets 0 to 12, 16 to 28 and so on up to row 12 at
    // 192 to 204, giving 13 * 13 = 169 bytes.
    sim::Bytes packed;
    for (int row = 0; row < 13; ++row) {
        const uint8_t* bytes = Store().images[image].bytes + 16 * row;
        packed.insert(packed.end(), bytes, bytes + 13);
    }
    return packed;
}

void Append(sim::Bytes& to, const sim::Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Format A takes 19 single images, then images 54 + 22g + k for k 0 to 10 in each of ten groups,
// then image 43: 130 images, which the size check in the model 11 test makes 33280 bytes, 256
// each.
sim::Bytes FormatA() {
    sim::Bytes all;
    for (int image : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 19, 20, 21, 31, 39, 40}) {
        Append(all, Whole(image));
    }
    for (int g = 0; g < 10; ++g) {
        for (int k = 0; k <= 10; ++k) {
            Append(all, Whole(54 + 22 * g + k));
        }
    }
    Append(all, Whole(43));
    return all;
}

// Format B in small images: 0 to 42, then for each group of 22 the second half before the first
// (65 before 54, 66 before 55 and on), then 44 to 49, or 44 to 53 with dog ears; that is 269 or
// 273 images, 45461 or 46137 bytes at 169 each.
sim::Bytes FormatB(bool dogEars) {
    sim::Bytes all;
    for (int image = 0; image <= 42; ++image) {
        Append(all, Small(image));
    }
    for (int g = 0; g < 10; ++g) {
        for (int k = 0; k <= 10; ++k) {
            Append(all, Small(54 + 22 * g + 11 + k));
            Append(all, Small(54 + 22 * g + k));
        }
    }
    for (int image = 44; image <= (dogEars ? 53 : 49); ++image) {
        Append(all, Small(image));
    }
    return all;
}

// The caller keeps from + length within all; the model 11 part slices run 0, 4864 and 18944.
sim::Bytes Slice(const sim::Bytes& all, size_t from, size_t length) {
    return sim::Bytes(all.begin() + from, all.begin() + from + length);
}

// One command as the scanner should see it.
struct Expected {
    // Lower-case hex of the ten-byte CDB, the form the capture's cdb field has and WriteCdb
    // produces.
    std::string cdb;
    sim::Bytes data;
};

// The CDB holds the command code in byte 2, 0x01 in byte 3, the part in byte 5 and a 24-bit length
// in bytes 6 to 8, so part 1 of 4864 bytes gives e100b501000100130000.
std::string WriteCdb(const char* code, int part, uint32_t length) {
    char text[32];
    snprintf(text, sizeof(text), "e100%s0100%02x%06x00", code, part, length);
    return text;
}

// The back-end asks for the sense data itself after a CHECK CONDITION; the
// upload's own commands are the others.
bool IsRequestSense(const sim::CaptureEntry& entry) {
    // Opcode 03 is REQUEST SENSE; all other SCSI entries count as upload commands.
    return entry.Field("cdb").compare(0, 2, "03") == 0;
}

// The SCSI entries in capture order without REQUEST SENSE; lock and unlock entries are not kept.
std::vector<sim::CaptureEntry> UploadCommands() {
    std::vector<sim::CaptureEntry> entries;
    sim::control::ReadCapture(&entries, true);
    std::vector<sim::CaptureEntry> commands;
    for (const sim::CaptureEntry& entry : sim::control::EntriesOf(entries, "scsi")) {
        if (!IsRequestSense(entry)) {
            commands.push_back(entry);
        }
    }
    return commands;
}

Expected ImagePart(int part, const sim::Bytes& data) {
    // Each image part goes out as b5 with its part number and its own slice length.
    return {WriteCdb("b5", part, static_cast<uint32_t>(data.size())), data};
}

class PanelUploadTest : public devicetest::EmulatorTest {
protected:
    void SetUp() override {
        EmulatorTest::SetUp();
        // Every test starts with scanner a open and the image store refilled.
        OpenFirst({Scanner("a")});
        FillStore();
        // Jobs 1 and 10 of group 1, job 3 of group 4.
        m_jobs.groups[0].jobState[0] = kJobEnabled;
        m_jobs.groups[0].jobState[9] = kJobEnabled;
        m_jobs.groups[3].jobState[2] = kJobEnabled;
    }

    // The upload for m_model, m_jobs and m_buttonMode, from the test's store.
    bool Upload(bool includeImages, uint32_t* status) {
        UploadResult result =
            UploadPanelData({m_model, m_jobs, m_buttonMode}, includeImages ? &Store() : nullptr);
        *status = result.status;
        return result.sent;
    }
    bool UploadText(uint32_t* status) {
        UploadResult result = UploadTextPanelData({m_model, m_jobs, m_buttonMode});
        *status = result.status;
        return result.sent;
    }

    // Two bytes per group, in group order: the second byte has job indices 0 to 7 as bits 0 to 7,
    // the first has index 8 upward from bit 0, and its bit 7 marks a group with any enabled job,
    // so index 9 of group 1 adds 0x02 to byte 0.
    sim::Bytes JobMap() const {
        sim::Bytes map(20, 0);
        map[0] = 0x82;  // any job, job 10
        map[1] = 0x01;  // job 1
        map[6] = 0x80;
        map[7] = 0x04;  // group 4, job 3
        return map;
    }
    // Every upload that gets this far ends with the 20-byte job map (b9) and then the 2-byte
    // button-mode flag (bb), both with part 0.
    static sim::Bytes Tail(std::vector<Expected>* commands, const sim::Bytes& map,
                           const sim::Bytes& flag) {
        commands->push_back({WriteCdb("b9", 0, 20), map});
        commands->push_back({WriteCdb("bb", 0, 2), flag});
        return map;
    }

    // The commands between the hold and its release, in order, with data.
    static void ExpectCommands(const std::vector<Expected>& expected) {
        std::vector<sim::CaptureEntry> entries;
        ASSERT_TRUE(sim::control::ReadCapture(&entries, true));
        std::vector<std::string> kinds;
        std::vector<sim::CaptureEntry> scsi;
        // Only lock, unlock and non-sense SCSI entries are kept, so other entry kinds cannot break
        // the shape check.
        for (const sim::CaptureEntry& entry : entries) {
            if (entry.kind == "lock" || entry.kind == "unlock") {
                kinds.push_back(entry.kind);
            } else if (entry.kind == "scsi" && !IsRequestSense(entry)) {
                kinds.push_back("scsi");
                scsi.push_back(entry);
            }
        }
        // An empty list still asks for a lock followed directly by an unlock: the failing uploads
        // must take and release the hold without sending a command.
        std::vector<std::string> shape = {"lock"};
        shape.insert(shape.end(), expected.size(), "scsi");
        shape.push_back("unlock");
        EXPECT_EQ(shape, kinds) << "the hold must span every command" << CaptureText();
        // The ASSERT stops on a count mismatch, so the loop below never indexes past either list.
        ASSERT_EQ(expected.size(), scsi.size()) << CaptureText();
        for (size_t i = 0; i < scsi.size(); ++i) {
            EXPECT_EQ(expected[i].cdb, scsi[i].Field("cdb")) << "command " << i;
            EXPECT_TRUE(expected[i].data == scsi[i].data)
                << "command " << i << " (" << expected[i].cdb << ") sent other bytes";
        }
    }

    ModelType m_model = 0;
    JobTable m_jobs;
    // Most tests keep one push, which gives the flag {1, 0}.
    WORD m_buttonMode = kOnePush;
};

TEST_F(PanelUploadTest, ModelElevenSendsThreePartsExtraImagesJobMapAndFlag) {
    m_model = 11;
    // Status starts at 99 so the check shows the upload wrote kUploadHeld itself.
    uint32_t status = 99;
    EXPECT_TRUE(Upload(true, &status));
    EXPECT_EQ(kUploadHeld, status);

    sim::Bytes images = FormatA();
    // 130 images of 256 bytes, the same total as the parts 4864 + 14080 + 14336.
    ASSERT_EQ(33280u, images.size());
    sim::Bytes extra;
    // The extra images go in a separate b0 command, 4 * 256 = 1024 bytes.
    for (int image : {46, 47, 50, 51}) {
        Append(extra, Whole(image));
    }
    std::vector<Expected> commands = {
        ImagePart(1, Slice(images, 0, 4864)),
        ImagePart(2, Slice(images, 4864, 14080)),
        ImagePart(3, Slice(images, 4864 + 14080, 14336)),
        {WriteCdb("b0", 0, 1024), extra},
    };
    Tail(&commands, JobMap(), {1, 0});
    ExpectCommands(commands);

    // The emulated panel shows how the scanner joined the parts and which part lengths it
    // received.
    sim::control::PanelState panel;
    ASSERT_TRUE(sim::control::ReadPanel("a", &panel));
    EXPECT_TRUE(panel.images == images) << "the scanner keeps the three parts together";
    EXPECT_EQ((std::vector<uint32_t>{4864, 14080, 14336}), panel.imageParts);
    EXPECT_TRUE(panel.extraImages == extra);
}

TEST_F(PanelUploadTest, SmallPanelModelsSendFormatBInTheirParts) {
    struct Case {
        int model;
        std::vector<size_t> parts;
    };
    // Models 13 and 14 take all 45461 bytes in one part; model 20 splits 46137 bytes as 7267 +
    // 18590 + 20280.
    for (const Case& c : {Case{13, {45461}}, Case{14, {45461}}, Case{20, {7267, 18590, 20280}}}) {
        SCOPED_TRACE("model type " + std::to_string(c.model));
        // Each case clears the capture so ExpectCommands sees only that case's upload.
        ASSERT_TRUE(sim::control::ClearCapture());
        m_model = c.model;
        uint32_t status = 99;
        EXPECT_TRUE(Upload(true, &status));
        EXPECT_EQ(kUploadHeld, status);

        // Only model 20 adds the dog-ear images 50 to 53.
        sim::Bytes images = FormatB(c.model == 20);
        std::vector<Expected> commands;
        size_t at = 0;
        for (size_t i = 0; i < c.parts.size(); ++i) {
            commands.push_back(ImagePart(static_cast<int>(i + 1), Slice(images, at, c.parts[i])));
            at += c.parts[i];
        }
        EXPECT_EQ(images.size(), at) << "the parts cover the packed images";
        Tail(&commands, JobMap(), {1, 0});
        ExpectCommands(commands);
    }
}

TEST_F(PanelUploadTest, ModelTwentyEndsWithTheDogEarImages) {
    m_model = 20;
    uint32_t status = 0;
    ASSERT_TRUE(Upload(true, &status));
    sim::control::PanelState panel;
    ASSERT_TRUE(sim::control::ReadPanel("a", &panel));
    // 46137 = 273 * 169, and the last 4 * 169 = 676 bytes must be images 50 to 53.
    ASSERT_EQ(46137u, panel.images.size());
    sim::Bytes last4(panel.images.end() - 4 * 169, panel.images.end());
    sim::Bytes dogEars;
    for (int image = 50; image <= 53; ++image) {
        Append(dogEars, Small(image));
    }
    EXPECT_TRUE(last4 == dogEars) << "part 3 ends with images 50 to 53";
}

TEST_F(PanelUploadTest, WithoutImagesOnlyTheJobMapAndFlagAreSent) {
    m_model = 21;
    // Touch free turns the flag to {0, 0}; with no images asked for, model 21 succeeds although it
    // has no image format.
    m_buttonMode = kTouchFree;
    uint32_t status = 99;
    EXPECT_TRUE(Upload(false, &status));
    EXPECT_EQ(kUploadHeld, status);
    std::vector<Expected> commands;
    Tail(&commands, JobMap(), {0, 0});
    ExpectCommands(commands);
}

TEST_F(PanelUploadTest, AModelWithoutImageFormatSendsNothingAndFails) {
    // Asking for images on model 21 fails before any command, not even the job map and flag go
    // out, yet the hold is still taken and released.
    m_model = 21;
    uint32_t status = 99;
    EXPECT_FALSE(Upload(true, &status));
    EXPECT_EQ(kUploadHeld, status);
    ExpectCommands({});
}

TEST_F(PanelUploadTest, TextPanelsGetTheTextPageJobMapAndFlag) {
    // A 40-character job 1, an empty job 2 and job 10 of group 10 cover the cut at 32 units, a
    // blank slot and the page's last slot.
    JobGroup& group = m_jobs.groups[0];
    group.groupText = "Office";
    group.jobText[0] = std::string(40, 'x');  // cut to 32 code units
    group.jobText[1] = "";
    m_jobs.groups[9].jobText[9] = "Last";
    for (int model = 28; model <= 32; ++model) {
        SCOPED_TRACE("model type " + std::to_string(model));
        ASSERT_TRUE(sim::control::ClearCapture());
        m_model = model;
        uint32_t status = 99;
        EXPECT_TRUE(UploadText(&status));
        EXPECT_EQ(kUploadHeld, status);

        // A 4-byte head with the language code in byte 0, then ten groups of 704 = 11 * 64 bytes,
        // the group text and ten job texts of up to 32 UTF-16 units each: 4 + 10 * 704 = 7044.
        sim::Bytes page(7044, 0);
        page[0] = PanelLanguageCodeOf(GetUserDefaultLangID());
        // Only the low byte of each unit is written, enough for ASCII text; high bytes and unused
        // units stay zero.
        auto put = [&page](size_t at, const std::string& text) {
            for (size_t i = 0; i < text.size() && i < 32; ++i) {
                page[at + 2 * i] = static_cast<uint8_t>(text[i]);
            }
        };
        put(4, "Office");
        put(4 + 64, std::string(40, 'x'));
        // Group 10, job 10 sits at 4 + 6336 + 640 = 6980, the page's last 64 bytes.
        put(4 + 704 * 9 + 64 * 10, "Last");
        std::vector<Expected> commands = {{WriteCdb("ba", 0, 7044), page}};
        Tail(&commands, JobMap(), {1, 0});
        ExpectCommands(commands);
    }
}

TEST_F(PanelUploadTest, TheTextPageIsForTextPanelsOnly) {
    // Model 20 has images but no text page, so the text upload fails between a bare hold and
    // release.
    m_model = 20;
    uint32_t status = 99;
    EXPECT_FALSE(UploadText(&status));
    EXPECT_EQ(kUploadHeld, status);
    ExpectCommands({});
}

TEST_F(PanelUploadTest, AFailingImagePartIsFollowedByTheWriteRecoveryAlone) {
    m_model = 11;
    // The fault hits the part 2 write, as the expected list shows; after it only the write
    // recovery (opcode 24) goes out, with no part 3, extra images, job map or flag, and the hold
    // is still released.
    ASSERT_TRUE(sim::control::SetFault("a", 1, "cdb=e100b5....02 check 0b 47 00"));
    uint32_t status = 99;
    EXPECT_FALSE(Upload(true, &status));
    EXPECT_EQ(kUploadHeld, status) << "command failures leave the status word alone";
    sim::Bytes images = FormatA();
    ExpectCommands({
        ImagePart(1, Slice(images, 0, 4864)),
        ImagePart(2, Slice(images, 4864, 14080)),
        {"24000000000000000000", {}},
    });
}

TEST_F(PanelUploadTest, AFailingTextPageIsFollowedByTheWriteRecoveryAlone) {
    m_model = 30;
    ASSERT_TRUE(sim::control::SetFault("a", 1, "cdb=e100ba check 05 26 00"));
    uint32_t status = 99;
    EXPECT_FALSE(UploadText(&status));
    std::vector<sim::CaptureEntry> scsi = UploadCommands();
    // The text page and the recovery are the only upload commands, and the scanner is released
    // exactly once.
    ASSERT_EQ(2u, scsi.size()) << CaptureText();
    EXPECT_EQ("24000000000000000000", scsi[1].Field("cdb"));
    EXPECT_EQ(1u, CaptureOf("unlock").size());
}

TEST_F(PanelUploadTest, AFailingButtonModeWriteFailsAndReleasesTheScanner) {
    m_model = 21;
    // Both the job map and the flag are refused, yet the flag is still sent after the refused job
    // map; the upload then reports false.
    ASSERT_TRUE(sim::control::SetFault("a", 1, "cdb=e100bb check 05 26 00"));
    ASSERT_TRUE(sim::control::SetFault("a", 2, "cdb=e100b9 check 05 26 00"));
    uint32_t status = 99;
    EXPECT_FALSE(Upload(false, &status));
    EXPECT_EQ(kUploadHeld, status);
    std::vector<Expected> commands;
    Tail(&commands, JobMap(), {1, 0});
    ExpectCommands(commands);  // the refused job map does not end the upload
}

TEST_F(PanelUploadTest, AHoldThatCannotBeHadSetsTheStatusWordAndSendsNothing) {
    m_model = 11;
    // The transport reports a refused hold as 3; anything else, such as a
    // scanner that is gone, as "not held".
    ASSERT_TRUE(sim::control::SetDeviceValue("a", "LockRefused", "0x80070005"));
    // A refused hold makes both the image and the text upload fail with kUploadHoldRefused before
    // any SCSI command.
    uint32_t status = 0;
    EXPECT_FALSE(Upload(true, &status));
    EXPECT_EQ(kUploadHoldRefused, status) << CaptureText();
    EXPECT_FALSE(UploadText(&status));
    EXPECT_EQ(kUploadHoldRefused, status);
    EXPECT_TRUE(CaptureOf("scsi").empty());

    uint32_t availability = 0;
    // Re-initialising the transport leaves no current device, which the upload reports as
    // kUploadNotHeld.
    TransportInit(&availability, kTransportStillImage);  // no current device
    status = 0;
    EXPECT_FALSE(Upload(true, &status));
    EXPECT_EQ(kUploadNotHeld, status);
    EXPECT_TRUE(CaptureOf("scsi").empty());
}

TEST_F(PanelUploadTest, AScannerUnpluggedDuringTheUploadEndsItWithoutHanging) {
    m_model = 11;
    // The scanner is unplugged on the part 2 write; the upload must still send the recovery and
    // return instead of waiting.
    ASSERT_TRUE(sim::control::SetFault("a", 1, "cdb=e100b5....02 unplug times=1"));
    uint32_t status = 99;
    EXPECT_FALSE(Upload(true, &status));
    std::vector<sim::CaptureEntry> scsi = UploadCommands();
    ASSERT_EQ(3u, scsi.size()) << CaptureText();
    EXPECT_EQ("unplugged", scsi[1].Field("result"));
    EXPECT_EQ("24000000000000000000", scsi[2].Field("cdb"));
}

TEST(JobMapTest, GroupsWordsAndTheUnusedButton) {
    JobTable table;
    table.groups[0].jobState[0] = kJobEnabled;
    table.groups[0].jobState[9] = kJobEnabled;
    table.groups[2].jobState[7] = kJobEnabled;
    table.groups[2].jobState[8] = kJobEnabled;
    table.groups[9].jobState[4] = kJobEnabled;

    upload::JobMap map = BuildJobMap(table, kOnePush);
    // Group 3, indices 7 and 8, gives 0x81 0x80 in bytes 4 and 5: bit 7 for any job plus index 8
    // at bit 0, and index 7 at bit 7; group 10, index 4, gives 0x80 0x10 in bytes 18 and 19.
    const uint8_t expected[20] = {0x82, 0x01, 0, 0, 0x81, 0x80, 0, 0, 0,    0,
                                  0,    0,    0, 0, 0,    0,    0, 0, 0x80, 0x10};
    EXPECT_EQ(0, memcmp(expected, map.data(), 20));
    // One push and touch free give the same map; only kNotUsed empties it.
    EXPECT_EQ(map, BuildJobMap(table, kTouchFree));

    upload::JobMap unused = BuildJobMap(table, kNotUsed);
    EXPECT_EQ(upload::JobMap{}, unused) << "no job is offered while the button is not used";
}

TEST(JobMapTest, ButtonModeFlag) {
    // Only kTouchFree gives 0; kNotUsed and an unknown value such as 7 get {1, 0} like one push.
    EXPECT_EQ((upload::ButtonModeFlag{1, 0}), BuildButtonModeFlag(kOnePush));
    EXPECT_EQ((upload::ButtonModeFlag{0, 0}), BuildButtonModeFlag(kTouchFree));
    EXPECT_EQ((upload::ButtonModeFlag{1, 0}), BuildButtonModeFlag(kNotUsed));
    EXPECT_EQ((upload::ButtonModeFlag{1, 0}), BuildButtonModeFlag(7));
}

TEST(TextPageTest, LanguageCodes) {
    // Only some sublanguages have codes: Brazilian Portuguese and PRC Chinese map to 6 and 9,
    // their other variants and unlisted languages to 0.
    const std::pair<LANGID, uint8_t> cases[] = {
        {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN_SWISS), 1},
        {MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH), 2},
        {MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MEXICAN), 3},
        {MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN), 4},
        {MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT), 5},
        {0x0416, 6},  // Portuguese (Brazil)
        {0x0816, 0},  // Portuguese (Portugal)
        {MAKELANGID(LANG_TURKISH, SUBLANG_DEFAULT), 7},
        {MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), 8},
        {0x0804, 9},  // Chinese (PRC)
        {0x0404, 0},  // Chinese (Taiwan)
        {0x1004, 0},  // Chinese (Singapore)
        {MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), 11},
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 0},
        {MAKELANGID(LANG_DUTCH, SUBLANG_DUTCH), 0},
    };
    for (const auto& [language, code] : cases) {
        EXPECT_EQ(code, PanelLanguageCodeOf(language)) << "language " << std::hex << language;
    }
}

// Run under LC_ALL=pt_PT and pt_BR (see CMakeLists.txt): the page carries the
// code of the user's language as the process sees it.
TEST(TextPageTest, CarriesTheUserLanguageCode) {
    char locale[64] = "";
    // The expected code depends on the locale the run sets; under any other locale the page just
    // has to agree with PanelLanguageCodeOf.
    GetEnvironmentVariableA("LC_ALL", locale, sizeof(locale));
    JobTable table;
    upload::TextPage page;
    BuildTextPage(table, GetUserDefaultLangID(), &page);
    if (std::string(locale) == "pt_BR.UTF-8") {
        EXPECT_EQ(6, page[0]);
    } else if (std::string(locale) == "pt_PT.UTF-8") {
        EXPECT_EQ(0, page[0]);
    } else if (std::string(locale) == "zh_CN.UTF-8") {
        EXPECT_EQ(9, page[0]);
    } else {
        EXPECT_EQ(PanelLanguageCodeOf(GetUserDefaultLangID()), page[0]);
    }
}

TEST(TextPageTest, DoubleByteTextsBecomeUtf16) {
    // These two bytes per character only give the expected characters under code page 936, so
    // other systems skip.
    if (GetACP() != 936) {
        GTEST_SKIP() << "needs code page 936";
    }
    JobTable table;
    table.groups[0].jobText[0] = "\xC9\xA8\xC3\xE8";  // two Chinese characters
    upload::TextPage page;
    BuildTextPage(table, GetUserDefaultLangID(), &page);
    // Each unit goes low byte first, and zeros follow because the text ends after two units; it
    // lands in group 1's job 1 slot at 4 + 64.
    const uint8_t expected[] = {0x6B, 0x62, 0xCF, 0x63, 0, 0};  // U+626B U+63CF
    EXPECT_EQ(0, memcmp(expected, page.data() + 4 + 64, sizeof(expected)));
}

}  // namespace
}  // namespace scannertest
