/*
 * Tests the panel renderer. PreparePanelGeometry sets the cell height and panel width from the
 * model type, and PreparePanelFont picks a built-in glyph table by code page unless a switch file
 * in the current directory turns the tables off. RenderTextCell draws text into a one-bit
 * PanelImage. Expected images are built independently by GlyphModel from the glyph bitmaps and
 * compared byte for byte, with pictures of both printed on failure. RenderMessageCells and
 * RenderJobCells are checked for sending each message slot and job line to the right image of a
 * PanelImageStore while leaving all other images untouched.
 */
#include "panel/panel_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "models/model_types.h"
#include "panel/panel_messages.h"
#include "tests/support/scratch_folder.h"

namespace {

// The ANSI code page and the user language are fixed per process; under Wine
// they follow LC_ALL when the first process starts. CTest runs this suite
// once more per locale (see CMakeLists.txt); a case for another code page
// skips.
#define REQUIRE_CODE_PAGE(codePage)                                                            \
    if (GetACP() != (codePage)) {                                                              \
        GTEST_SKIP() << "needs code page " << (codePage) << ", this process has " << GetACP(); \
    }

// Guards the locale runs. If LC_ALL names a listed locale but the process got another code page,
// every REQUIRE_CODE_PAGE case would skip without notice, so this test fails instead.
TEST(LocaleRun, HasTheCodePageOfItsLocale) {
    char locale[64] = "";
    // GetEnvironmentVariableA returns 0 when the variable is not set, so an ordinary run skips
    // here.
    if (!GetEnvironmentVariableA("LC_ALL", locale, sizeof(locale))) {
        GTEST_SKIP() << "not a locale run";
    }
    const std::pair<const char*, UINT> codePages[] = {
        {"en_US.UTF-8", 1252}, {"ja_JP.UTF-8", 932}, {"zh_CN.UTF-8", 936}, {"ko_KR.UTF-8", 949}};
    for (const auto& [name, codePage] : codePages) {
        if (std::strcmp(locale, name) == 0) {
            EXPECT_EQ(codePage, GetACP()) << "LC_ALL=" << locale << " did not take effect";
            return;
        }
    }
    GTEST_SKIP() << "no code page known for LC_ALL=" << locale;
}

// The image as rows of '#' and '.', for failure messages.
std::string Picture(const PanelImage& image) {
    std::string picture;
    for (int y = 0; y < kPanelImageRows; ++y) {
        for (int x = 0; x < kPanelRowBytes * 8; ++x) {
            // Columns run over whole row bytes, kPanelRowBytes * 8 of them, so ink past the panel
            // width also shows in the picture.
            picture += IsInk(image, x, y) ? '#' : '.';
        }
        picture += '\n';
    }
    return picture;
}

::testing::AssertionResult SameImage(const PanelImage& expected, const PanelImage& actual) {
    // Only the bytes decide the result; the pictures are built just for a failure.
    if (std::memcmp(expected.bytes, actual.bytes, sizeof(expected.bytes)) == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "images differ\nexpected:\n"
                                         << Picture(expected) << "actual:\n"
                                         << Picture(actual);
}

bool IsBlank(const PanelImage& image) {
    for (uint8_t byte : image.bytes) {
        if (byte) {
            return false;
        }
    }
    return true;
}

// What glyphs alone must give: each glyph's rectangle of glyphWidth x 12,
// background included, written at its column in order, cut at the panel's
// right edge.
PanelImage GlyphModel(const std::vector<std::pair<int, const GlyphEntry*>>& placed, int glyphWidth,
                      int panelWidth) {
    PanelImage image = {};
    for (const auto& [left, glyph] : placed) {
        for (int y = 0; y < 12; ++y) {
            // Each glyph is cut at panelWidth, so the last glyph on a line may be drawn only
            // partly.
            for (int column = 0; column < glyphWidth && left + column < panelWidth; ++column) {
                int x = left + column;
                // Each glyph row takes two bytes with the leftmost column in the top bit. For
                // example, column 9 of row 3 is bit 0x80 >> 1 = 0x40 of rows[2 * 3 + 1] = rows[7].
                bool ink = glyph->rows[2 * y + column / 8] & (0x80 >> (column % 8));
                uint8_t& byte = image.bytes[PixelByteOffset(x, y)];
                // Background pixels are cleared rather than skipped, so where glyphs overlap, the
                // later glyph's whole rectangle wins.
                byte = ink ? byte | PixelBit(x) : byte & ~PixelBit(x);
            }
        }
    }
    return image;
}

// The same glyph n times at a fixed advance.
PanelImage RepeatedGlyphModel(const GlyphEntry* glyph, int count, int advance, int glyphWidth,
                              int panelWidth) {
    std::vector<std::pair<int, const GlyphEntry*>> placed;
    for (int i = 0; i < count; ++i) {
        placed.emplace_back(i * advance, glyph);
    }
    return GlyphModel(placed, glyphWidth, panelWidth);
}

std::string Repeat(const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) {
        result += text;
    }
    return result;
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        GetCurrentDirectoryA(sizeof(m_oldDirectory), m_oldDirectory);
        // The font switch file is looked for in the current directory.
        SetCurrentDirectoryA(m_folder.path().c_str());
        // The font is prepared only after the directory change, because the switch file is looked
        // up there. The fresh scratch folder is expected to hold no switch file, so the built-in
        // fonts are on.
        PreparePanelFont(GetACP(), m_renderer.font);
        // Model 13 is the default, so tests that only call Render draw on the 104-pixel panel.
        UseModel(13);
    }
    // Restoring the directory keeps later tests from looking for the switch file in this test's
    // folder.
    void TearDown() override { SetCurrentDirectoryA(m_oldDirectory); }

    void UseModel(ModelType model) {
        m_model = model;
        PreparePanelGeometry(model, m_renderer);
    }

    void SwitchBuiltInFontsOff() {
        // Only the file's presence is used here, so it is written empty. The font is then prepared
        // again for the switch to take effect.
        m_folder.Write("NotUseIntFont.ini", "");
        PreparePanelFont(GetACP(), m_renderer.font);
    }

    bool RenderCell(ModelType model, const std::string& text, PanelImage& image,
                    int maxWidth) const {
        return RenderTextCell(m_renderer, m_user, model, text, image, maxWidth);
    }

    // Draws text at the panel's own width into an image that starts dirty.
    PanelImage Render(const std::string& text) const {
        PanelImage image;
        // 0xA5 mixes set and clear bits in every byte, so a pixel the renderer fails either to set
        // or to clear shows up as a difference. This forces every pixel of the image to be
        // written.
        std::memset(image.bytes, 0xA5, sizeof(image.bytes));
        EXPECT_TRUE(RenderCell(m_model, text, image, m_renderer.panelWidth)) << "text: " << text;
        return image;
    }

    const GlyphEntry* Glyph(uint32_t code) const {
        const GlyphEntry* glyph = FindGlyph(m_renderer.font.glyphTable, code);
        EXPECT_NE(nullptr, glyph) << "no built-in glyph for code " << std::hex << code;
        return glyph;
    }

    // Ten double-byte glyphs at 12 pixels each fit 128 pixels, eight fit 104.
    void ExpectDoubleByteGlyphsFit(const std::string& character, uint32_t code, int glyphWidth) {
        const GlyphEntry* glyph = FindGlyph(m_renderer.font.glyphTable, code);
        ASSERT_NE(nullptr, glyph) << "no built-in glyph for " << std::hex << code;
        struct Case {
            ModelType model;
            int fits;
        };
        // Model 0 has the 128-pixel panel and model 13 the 104-pixel one. 10 x 12 = 120 fits 128
        // and 8 x 12 = 96 fits 104, while one more glyph would end at 132 or 108.
        for (const Case& c : {Case{0, 10}, Case{13, 8}}) {
            SCOPED_TRACE("model type " + std::to_string(c.model));
            PreparePanelGeometry(c.model, m_renderer);
            int width = m_renderer.panelWidth;
            // Glyphs advance 12 pixels even when only 11 columns are drawn, so an 11-pixel font
            // leaves a blank column after each glyph.
            PanelImage expected = RepeatedGlyphModel(glyph, c.fits, 12, glyphWidth, width);
            PanelImage image;
            // One character more than fits is passed, so the image also shows that the overflowing
            // glyph is dropped whole.
            ASSERT_TRUE(RenderCell(c.model, Repeat(character, c.fits + 1), image, width));
            EXPECT_TRUE(SameImage(expected, image));
        }
    }

    ScratchFolder m_folder;
    char m_oldDirectory[MAX_PATH] = "";
    PanelRenderer m_renderer;
    // Read once per fixture and passed to every render, since the renderer takes the user language
    // as an argument.
    const LANGID m_user = GetUserDefaultLangID();
    ModelType m_model = 0;
};

// An empty string must clear the whole dirty image, for the 16-row models 11 and 0 and for the
// 13-row model 13.
TEST_F(RendererTest, EmptyTextGivesAnAllZeroImage) {
    for (ModelType model : {11, 13, 0}) {
        UseModel(model);
        EXPECT_TRUE(IsBlank(Render(""))) << "model type " << model;
    }
}

// Model 28 is in the text class. The call still returns true but must not write any byte; bytes 0
// and 255 are the first and last of the 256-byte image.
TEST_F(RendererTest, TextPanelsTakeNoImages) {
    UseModel(28);
    PanelImage image;
    std::memset(image.bytes, 0xA5, sizeof(image.bytes));
    EXPECT_TRUE(RenderCell(m_model, "Invoices", image, 128));
    EXPECT_EQ(0xA5, image.bytes[0]) << "a text panel's image must be left alone";
    EXPECT_EQ(0xA5, image.bytes[255]);
}

// The 104-pixel image class and the drawn-only class get 13-row cells 104 pixels wide. The
// 128-pixel image class, the text class, the no-push-start class and model 0 (no class) get 16
// rows of 128 pixels. The image size is 256 bytes either way.
TEST_F(RendererTest, GeometryFollowsThePanelClass) {
    const std::pair<ModelType, int> cases[] = {{11, 16}, {13, 13}, {20, 13}, {21, 13},
                                               {33, 13}, {28, 16}, {12, 16}, {0, 16}};
    for (const auto& [model, rows] : cases) {
        UseModel(model);
        EXPECT_EQ(rows, m_renderer.cellHeight) << "model type " << model;
        EXPECT_EQ(rows == 13 ? 104 : 128, m_renderer.panelWidth) << "model type " << model;
        EXPECT_EQ(256, m_renderer.imageSize);
    }
}

// The Japanese and Korean code pages use 11-pixel double-byte glyphs, and the others use 12. Code
// pages without a table of their own, such as 1250 and 950, fall back to the Western table.
TEST_F(RendererTest, FontFollowsTheCodePage) {
    struct Case {
        UINT codePage;
        const GlyphEntry* table;
        int doubleByteWidth;
    };
    const Case cases[] = {
        {932, kGlyphsJapanese, 11}, {936, kGlyphsSimplifiedChinese, 12},
        {949, kGlyphsKorean, 11},   {1251, kGlyphsCyrillic, 12},
        {1254, kGlyphsTurkish, 12}, {1252, kGlyphsWestern, 12},
        {1250, kGlyphsWestern, 12}, {950, kGlyphsWestern, 12},
    };
    for (const Case& c : cases) {
        PreparePanelFont(c.codePage, m_renderer.font);
        const PanelFont& font = m_renderer.font;
        EXPECT_EQ(static_cast<int>(c.codePage), font.codePage);
        EXPECT_EQ(c.table, font.glyphTable) << "code page " << c.codePage;
        EXPECT_EQ(c.doubleByteWidth, font.doubleByteGlyphWidth) << "code page " << c.codePage;
        EXPECT_EQ(12, font.glyphHeight);
        EXPECT_EQ(7, font.singleByteGlyphWidth);
    }
}

// With the switch file, every font field is zeroed, including the code page and the table pointer,
// and text is drawn in the nine-pixel cells tested below.
TEST_F(RendererTest, SwitchFileLeavesThePanelFontEmpty) {
    SwitchBuiltInFontsOff();
    const PanelFont& font = m_renderer.font;
    EXPECT_EQ(0, font.codePage);
    EXPECT_EQ(0, font.doubleByteGlyphWidth);
    EXPECT_EQ(0, font.glyphHeight);
    EXPECT_EQ(0, font.singleByteGlyphWidth);
    EXPECT_EQ(nullptr, font.glyphTable);
}

// Single-byte glyphs advance 8 pixels but carry a 12-pixel bitmap, so each glyph overlaps the next
// by 4 pixels and the last one is cut at the edge: 16 x 8 = 128 and 13 x 8 = 104.
TEST_F(RendererTest, SixteenSingleByteGlyphsFill128PixelsAndThirteenFill104) {
    REQUIRE_CODE_PAGE(1252);
    struct Case {
        ModelType model;
        int fits;
    };
    for (const Case& c : {Case{0, 16}, Case{13, 13}}) {
        SCOPED_TRACE("model type " + std::to_string(c.model));
        UseModel(c.model);
        PanelImage expected = RepeatedGlyphModel(Glyph('W'), c.fits, 8, 12, m_renderer.panelWidth);
        EXPECT_TRUE(SameImage(expected, Render(std::string(c.fits, 'W'))));
        EXPECT_TRUE(SameImage(expected, Render(std::string(c.fits + 1, 'W'))))
            << "the character after the last that fits must not be drawn";
    }
}

TEST_F(RendererTest, KnownGlyphsLandAtTheirPixels) {
    REQUIRE_CODE_PAGE(1252);
    // Model 20 draws on the 104-pixel panel. The IsBlank check keeps the comparison from passing
    // on two empty images.
    UseModel(20);
    PanelImage expected =
        GlyphModel({{0, Glyph('G')}, {8, Glyph(':')}, {16, Glyph('0')}, {24, Glyph('1')}}, 12, 104);
    EXPECT_FALSE(IsBlank(expected));
    EXPECT_TRUE(SameImage(expected, Render("G:01")));
}

TEST_F(RendererTest, SingleByteCodeMissingFromTheTableAdvancesNinePixels) {
    REQUIRE_CODE_PAGE(1252);
    UseModel(13);
    // The test relies on 81h having no built-in glyph; this assertion stops it if the table ever
    // holds one.
    ASSERT_EQ(nullptr, FindGlyph(m_renderer.font.glyphTable, 0x81));
    PanelImage image = Render("\x81H");
    PanelImage expected = GlyphModel({{9, Glyph('H')}}, 12, 104);
    // Columns 0 to 8 hold the system font's drawing of 81h.
    for (int y = 0; y < kPanelImageRows; ++y) {
        // Only columns 9 onward are compared, the part this test can predict from the glyph table.
        for (int x = 9; x < 104; ++x) {
            ASSERT_EQ(IsInk(expected, x, y), IsInk(image, x, y))
                << "pixel " << x << "," << y << "\n"
                << Picture(image);
        }
    }
}

TEST_F(RendererTest, WithoutBuiltInFontsEveryCharacterAdvancesNinePixels) {
    REQUIRE_CODE_PAGE(1252);
    SwitchBuiltInFontsOff();
    UseModel(13);
    // 11 x 9 = 99 fits into 104 pixels, the twelfth would end at 108.
    PanelImage eleven = Render(std::string(11, 'H'));
    // The image must be the same as with eleven characters: the twelfth character is dropped
    // whole, not cut.
    EXPECT_TRUE(SameImage(eleven, Render(std::string(12, 'H'))));
    EXPECT_FALSE(SameImage(eleven, Render(std::string(10, 'H'))))
        << "the eleventh character must be drawn";
}

// The text mixes letters, digits, a slash and spaces, so any change to nine-pixel cells would move
// every later character and change the image.
TEST_F(RendererTest, SwitchFileChangesNothingForModelEleven) {
    REQUIRE_CODE_PAGE(1252);
    UseModel(11);
    const std::string text = "Scanning 12/34 Wq";
    PanelImage withFonts = Render(text);
    EXPECT_FALSE(IsBlank(withFonts));
    SwitchBuiltInFontsOff();
    EXPECT_TRUE(SameImage(withFonts, Render(text)));
}

// The text has ascenders, descenders and wide letters and overflows the panel, so any ink below
// row 12 or past pixel 103 would land in bytes this loop checks. Both the built-in fonts and the
// fallback are tried.
TEST_F(RendererTest, SmallPanelsLeaveRowsBelowThirteenAndBytesRightOf104Blank) {
    REQUIRE_CODE_PAGE(1252);
    UseModel(13);
    const std::string text = "|gjpqy_WM|gjpqy_WM";
    for (bool builtIn : {true, false}) {
        if (!builtIn) {
            SwitchBuiltInFontsOff();
        }
        PanelImage image = Render(text);
        EXPECT_FALSE(IsBlank(image));
        for (int offset = 0; offset < kPanelImageBytes; ++offset) {
            // With kPanelRowBytes bytes per row, byte column 13 begins at pixel 13 x 8 = 104.
            int row = offset / kPanelRowBytes;
            int column = offset % kPanelRowBytes;
            if (row >= 13 || column >= 13) {
                ASSERT_EQ(0, image.bytes[offset])
                    << "byte " << offset << " (built-in fonts " << builtIn << ")\n"
                    << Picture(image);
            }
        }
    }
}

TEST_F(RendererTest, JapaneseDoubleByteGlyphsAdvanceTwelvePixels) {
    REQUIRE_CODE_PAGE(932);
    // Besides the code page, the locale run must give a Japanese user language, which m_user
    // carries into every render.
    ASSERT_EQ(LANG_JAPANESE, PRIMARYLANGID(m_user));
    ExpectDoubleByteGlyphsFit("\x82\xa0", 0x82A0, 11);  // HIRAGANA LETTER A
}

TEST_F(RendererTest, KoreanDoubleByteGlyphsAdvanceTwelvePixels) {
    REQUIRE_CODE_PAGE(949);
    ExpectDoubleByteGlyphsFit("\xb0\xa1", 0xB0A1, 11);  // HANGUL SYLLABLE GA
}

TEST_F(RendererTest, ChineseUsersGetTwelvePixelGlyphsWithoutSpacing) {
    REQUIRE_CODE_PAGE(936);
    ASSERT_EQ(LANG_CHINESE, PRIMARYLANGID(m_user));
    // Here the glyph fills all 12 pixels of its advance, unlike the 11-pixel Japanese and Korean
    // glyphs.
    ExpectDoubleByteGlyphsFit("\xb0\xa1", 0xB0A1, 12);  // CJK IDEOGRAPH "ah"
}

// On model 11, each two-byte character is skipped without taking room, and so is a lead byte that
// ends the text. The result must therefore equal the text with those bytes removed.
TEST_F(RendererTest, ModelElevenDropsDoubleByteCharacters) {
    REQUIRE_CODE_PAGE(932);
    UseModel(11);
    PanelImage expected = Render("Scan A4");
    EXPECT_FALSE(IsBlank(expected));
    EXPECT_TRUE(SameImage(expected, Render("\x82\xa0Scan\x82\xa2 A4\x82")));
}

// A lone lead byte at the end is combined with a zero trail byte into code 8200h, so drawing the
// glyph stored under that code proves the lookup took that form.
TEST_F(RendererTest, LeadByteEndingTheTextIsLookedUpWithTrailByteZero) {
    REQUIRE_CODE_PAGE(932);
    // A table of one glyph under code 8200h: a frame 11 pixels wide.
    GlyphEntry table[2] = {};
    table[0].code = 0x8200;
    for (int y = 0; y < 12; ++y) {
        bool edge = y == 0 || y == 11;
        // 0xFF and 0xE0 fill all 11 columns of the top and bottom rows; 0x80 and 0x20 set only
        // columns 0 and 10 on the other rows.
        table[0].rows[2 * y] = edge ? 0xFF : 0x80;
        table[0].rows[2 * y + 1] = edge ? 0xE0 : 0x20;
    }
    m_renderer.font.glyphTable = table;
    UseModel(13);
    EXPECT_TRUE(SameImage(GlyphModel({{0, &table[0]}}, 11, 104), Render("\x82")));
}

// Every message slot holds its own text "S<n>", so an image that shows the wrong slot differs. The
// whole store is filled with 0x5A, so images a call must not write can be recognised.
class RenderBatchTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        for (int slot = 0; slot < kPanelMessageSlots; ++slot) {
            m_messages.slots[slot] = "S" + std::to_string(slot);
        }
        std::memset(&m_store, 0x5A, sizeof(PanelImageStore));
    }

    static bool IsUntouched(const PanelImage& image) {
        for (uint8_t byte : image.bytes) {
            if (byte != 0x5A) {
                return false;
            }
        }
        return true;
    }

    PanelMessages m_messages;
    PanelImageStore m_store;
};

TEST_F(RenderBatchTest, MessageSlotsAreDrawnIntoTheirImages) {
    struct Case {
        ModelType model;
        int notices;
        int errors;
        int dfsLines;
    };
    // Model 11 has 10 notice slots, 6 error slots and 2 DFS lines, and the other models get 16, 15
    // and 4. So for model 11, images 10 to 15 and 22 to 30 must keep the fill.
    for (const Case& c : {Case{11, 10, 6, 2}, Case{13, 16, 15, 4}, Case{22, 16, 15, 4}}) {
        SCOPED_TRACE("model type " + std::to_string(c.model));
        std::memset(&m_store, 0x5A, sizeof(PanelImageStore));
        UseModel(c.model);
        ASSERT_TRUE(RenderMessageCells(m_renderer, m_user, m_model, m_messages, m_store));
        // image -> slot, -1 for images this panel does not get.
        int slotOf[kJobListImages];
        for (int image = 0; image < kJobListImages; ++image) {
            slotOf[image] = -1;
        }
        for (int i = 0; i < c.notices; ++i)
            slotOf[i] = i;
        for (int i = 0; i < c.errors; ++i)
            slotOf[16 + i] = 16 + i;
        for (int i = 31; i <= 42; ++i)
            slotOf[i] = i;
        // Images 43 to 45 show slots 45 to 47, skipping slots 43 and 44. From here on, image
        // numbers run two behind slot numbers.
        slotOf[43] = 45;
        slotOf[44] = 46;
        slotOf[45] = 47;
        for (int i = 0; i < c.dfsLines; ++i)
            slotOf[46 + i] = 48 + i;
        // The dog-ear images 50 and 51 are drawn for every model tried here, model 11 included.
        slotOf[50] = 52;
        slotOf[51] = 53;
        for (int image = 0; image < kJobListImages; ++image) {
            const PanelImage& actual = m_store.images[image];
            if (slotOf[image] < 0) {
                EXPECT_TRUE(IsUntouched(actual)) << "image " << image << " must keep its contents";
                continue;
            }
            PanelImage expected;
            // The expected image comes from the same RenderTextCell call, so this test checks
            // placement rather than drawing.
            ASSERT_TRUE(RenderCell(m_model, m_messages.slots[slotOf[image]], expected,
                                   m_renderer.panelWidth));
            EXPECT_TRUE(SameImage(expected, actual))
                << "image " << image << " should show slot " << slotOf[image];
        }
        // Images from kJobListImages onward belong to the job list and must keep the fill.
        for (int image = kJobListImages; image < kPanelImageCount; ++image) {
            EXPECT_TRUE(IsUntouched(m_store.images[image])) << "job image " << image;
        }
    }
}

TEST_F(RenderBatchTest, JobLinesAreDrawnIntoTheJobList) {
    JobListLines list;
    for (int g = 0; g < kJobListGroups; ++g) {
        list.lines[g][0] = {"Group " + std::to_string(g), "G" + std::to_string(g)};
        for (int k = 1; k < kJobListLinesPerGroup; ++k) {
            list.lines[g][k] = {"Job " + std::to_string(g) + "-" + std::to_string(k),
                                "J" + std::to_string(k)};
        }
    }
    // An emptied text must give a blank image, which is checked below through JobLineImage.
    list.lines[4][3].text.clear();
    // Model 21 is drawn-only with a 104-pixel panel, the width the expected images below use.
    UseModel(21);
    ASSERT_TRUE(RenderJobCells(m_renderer, m_user, m_model, list, m_store));
    auto expectImage = [&](int image, const std::string& text) {
        PanelImage expected;
        ASSERT_TRUE(RenderCell(m_model, text, expected, 104));
        EXPECT_TRUE(SameImage(expected, m_store.images[image]))
            << "image " << image << " should show \"" << text << "\"";
    };
    for (int g = 0; g < kJobListGroups; ++g) {
        for (int k = 0; k < kJobListLinesPerGroup; ++k) {
            expectImage(54 + 22 * g + k, list.lines[g][k].text);
            expectImage(54 + 22 * g + 11 + k, list.lines[g][k].label);
        }
    }
    EXPECT_TRUE(IsBlank(m_store.images[JobLineImage(4, 3)]));
    // Image 53, the last message image, must keep the fill.
    EXPECT_TRUE(IsUntouched(m_store.images[53])) << "message images are not the job list's";
}

// Model 30 is in the text class, so neither batch call writes any image, though both report
// success.
TEST_F(RenderBatchTest, TextPanelsKeepTheWholeStore) {
    UseModel(30);
    JobListLines list;
    list.lines[0][0].text = "Group";
    ASSERT_TRUE(RenderMessageCells(m_renderer, m_user, m_model, m_messages, m_store));
    ASSERT_TRUE(RenderJobCells(m_renderer, m_user, m_model, list, m_store));
    for (int image = 0; image < kPanelImageCount; ++image) {
        ASSERT_TRUE(IsUntouched(m_store.images[image])) << "image " << image;
    }
}

}  // namespace
