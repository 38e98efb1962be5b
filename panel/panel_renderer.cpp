#include "panel/panel_renderer.h"

#include <algorithm>
#include <cstring>

#include "frame/owners.h"
#include "models/model_types.h"

namespace {

constexpr char kFontSwitchFile[] = "NotUseIntFont.ini";

// The one model whose panel is drawn in the system font alone.
constexpr ModelType kSystemFontModel = kModelWidePanel;

constexpr int kGlyphRowBytes = 2;           // a table row: the 16 leftmost pixels
constexpr int kGlyphSpacing = 1;            // single-byte glyphs: 7 + 1
constexpr int kMissingSingleByteWidth = 8;  // the system font's cell for a missing glyph
constexpr int kMissingDoubleByteWidth = 11;

bool IsChineseUser(LANGID user) {
    return PRIMARYLANGID(user) == LANG_CHINESE;
}

// Japanese, Korean and Chinese users get the East Asian system font.
bool IsEastAsianUser(LANGID user) {
    WORD primary = PRIMARYLANGID(user);
    return primary == LANG_JAPANESE || primary == LANG_KOREAN || primary == LANG_CHINESE;
}

// A 1-bit DIB header with white at index 0 and black (ink) at index 1, rows
// bottom-up.
struct MonochromeHeader {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];

    MonochromeHeader(int width, int height) : header(), colours() {
        header.biSize = sizeof(BITMAPINFOHEADER);
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = 1;
        header.biCompression = BI_RGB;
        header.biClrUsed = 2;
        colours[0] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
        colours[1] = RGBQUAD{0, 0, 0, 0};
    }
    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

// Bytes per row of a 1-bit DIB: whole 32-bit words.
int DibStride(int width) {
    return (width + 31) / 32 * 4;
}

// One cell being drawn: a memory context with the system font and a
// panel-sized monochrome bitmap selected. Members are released in reverse
// order: the selections are undone before their objects are deleted, the
// context goes last.
class CellCanvas {
public:
    CellCanvas(int width, int height)
        : m_dc(CreateCompatibleDC(nullptr)), m_width(width), m_height(height) {}

    bool Open(LANGID user) {
        if (!m_dc.get()) {
            return false;
        }
        // Without the font, text still comes out in the context's default
        // font.
        bool eastAsian = IsEastAsianUser(user);
        m_font.reset(CreateFontA(eastAsian ? 14 : 13, eastAsian ? 7 : 8, 0, 0, FW_DONTCARE, FALSE,
                                 FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, FIXED_PITCH | FF_MODERN,
                                 eastAsian ? "MS Gothic" : "Courier"));
        if (m_font.get()) {
            m_fontSelection.Select(m_dc.get(), m_font.get());
        }
        MonochromeHeader header(m_width, m_height);
        void* bits = nullptr;
        m_bitmap.reset(
            CreateDIBSection(m_dc.get(), header.info(), DIB_RGB_COLORS, &bits, nullptr, 0));
        if (!m_bitmap.get() || !bits) {
            return false;
        }
        m_bits = static_cast<uint8_t*>(bits);
        std::memset(bits, 0, DibStride(m_width) * m_height);
        return m_bitmapSelection.Select(m_dc.get(), m_bitmap.get());
    }

    // Blank again for the next cell: one canvas serves a whole batch, as
    // creating a context, a font and a bitmap per cell cost more than the
    // drawing.
    void Clear() {
        GdiFlush();
        std::memset(m_bits, 0, DibStride(m_width) * m_height);
    }

    // The system font's width of one character.
    bool Measure(const char* bytes, int length, int& width) const {
        SIZE size = {};
        if (!GetTextExtentPoint32A(m_dc.get(), bytes, length, &size)) {
            return false;
        }
        width = size.cx;
        return true;
    }

    bool DrawText(int x, const char* bytes, int length) const {
        return TextOutA(m_dc.get(), x, 0, bytes, length) != FALSE;
    }

    // Writes a glyph-width x 12 rectangle, background included, at (x, 0),
    // cut at the bitmap's right edge. The glyph's bits go straight into the
    // bitmap (ink is index 1 in both), as a bitmap transfer would put them.
    void DrawGlyph(int x, const GlyphEntry& glyph, int glyphWidth) const {
        GdiFlush();
        int columns = std::min({glyphWidth, m_width - x, kGlyphRowBytes * 8});
        int stride = DibStride(m_width);
        for (int row = 0; row < kGlyphRows && row < m_height; ++row) {
            const uint8_t* source = glyph.rows + row * kGlyphRowBytes;
            uint8_t* target = m_bits + (m_height - 1 - row) * stride;
            for (int column = 0; column < columns; ++column) {
                bool ink = source[column / 8] & (0x80 >> (column % 8));
                int at = x + column;
                uint8_t mask = static_cast<uint8_t>(0x80 >> (at % 8));
                target[at / 8] = ink ? target[at / 8] | mask : target[at / 8] & ~mask;
            }
        }
    }

    // The bitmap has only cell-height rows of its own stride (104 x 13 is
    // 208 bytes); the image's other rows and the bytes right of the panel
    // width stay 0.
    void CopyTo(PanelImage& image) const {
        GdiFlush();
        std::memset(image.bytes, 0, sizeof(image.bytes));
        int stride = DibStride(m_width);
        int usedBytes = (m_width + 7) / 8;
        int rowBytes = usedBytes < kPanelRowBytes ? usedBytes : kPanelRowBytes;
        for (int row = 0; row < m_height && row < kPanelImageRows; ++row) {
            const uint8_t* source = m_bits + (m_height - 1 - row) * stride;
            std::memcpy(image.bytes + row * kPanelRowBytes, source, rowBytes);
        }
    }

private:
    DcOwner m_dc;
    GdiObjectOwner m_font;
    Selection m_fontSelection;
    GdiObjectOwner m_bitmap;
    Selection m_bitmapSelection;
    uint8_t* m_bits = nullptr;
    int m_width;
    int m_height;
};

// How one character is drawn and how far it moves the pen.
struct CharacterPlan {
    bool skip = false;  // not drawn, no advance
    int advance = 0;
    const GlyphEntry* glyph = nullptr;  // none: the system font
};

bool PlanCharacter(const PanelFont& font, LANGID user, ModelType model, const CellCanvas& canvas,
                   const char* bytes, int length, uint32_t code, CharacterPlan& plan) {
    bool doubleByte = length == 2 || code > 0xFF;
    int spacing = IsChineseUser(user) ? 0 : 1;
    plan = CharacterPlan{};
    if (model == kSystemFontModel) {
        if (doubleByte) {
            plan.skip = true;
            return true;
        }
        int width = 0;
        if (!canvas.Measure(bytes, length, width)) {
            return false;
        }
        plan.advance = width == 7 ? width + 1 : width == 14 ? width + 2 : width;
        return true;
    }
    // Without a built-in font (the switch file) every character takes the
    // fixed advance of a character missing from the table, so a line cuts
    // at the same places whatever the substituted system font measures.
    plan.glyph = font.glyphTable ? FindGlyph(font.glyphTable, code) : nullptr;
    if (doubleByte) {
        plan.advance = (plan.glyph ? font.doubleByteGlyphWidth : kMissingDoubleByteWidth) + spacing;
    } else {
        plan.advance = plan.glyph ? kSingleByteGlyphColumns + kGlyphSpacing
                                  : kMissingSingleByteWidth + kGlyphSpacing;
    }
    return true;
}

}  // namespace

void PreparePanelFont(UINT codePage, PanelFont& font) {
    font = PanelFont{};
    if (GetFileAttributesA(kFontSwitchFile) != INVALID_FILE_ATTRIBUTES) {
        return;
    }
    font.codePage = static_cast<int>(codePage);
    font.doubleByteGlyphWidth = codePage == 932 || codePage == 949 ? 11 : 12;
    font.glyphHeight = kGlyphRows;
    font.singleByteGlyphWidth = kSingleByteGlyphColumns;
    font.glyphTable = GlyphTableForCodePage(codePage);
}

void PreparePanelGeometry(ModelType model, PanelRenderer& renderer) {
    renderer.imageSize = kPanelImageBytes;
    bool small = UsesSmallPanel(PanelClassOf(model));
    renderer.cellHeight = small ? kSmallPanelRows : kWidePanelRows;
    renderer.panelWidth = small ? kSmallPanelWidth : kWidePanelWidth;
}

namespace {

// Draws one text into the blank canvas and copies the result to image.
bool DrawCell(const PanelFont& font, LANGID user, ModelType model, CellCanvas& canvas,
              const std::string& text, PanelImage& image, int maxWidth) {
    int x = 0;
    for (std::size_t at = 0; at < text.size();) {
        const char* bytes = text.data() + at;
        uint8_t first = static_cast<uint8_t>(bytes[0]);
        int length = 1;
        uint32_t code = first;
        if (IsDBCSLeadByte(first)) {
            // A lead byte that ends the text is looked up with trail byte 0.
            bool hasTrail = at + 1 < text.size();
            length = hasTrail ? 2 : 1;
            code = first * 256u + (hasTrail ? static_cast<uint8_t>(bytes[1]) : 0u);
        }
        at += length;
        CharacterPlan plan;
        if (!PlanCharacter(font, user, model, canvas, bytes, length, code, plan)) {
            return false;
        }
        if (plan.skip) {
            continue;
        }
        if (x + plan.advance > maxWidth) {
            break;
        }
        if (plan.glyph) {
            canvas.DrawGlyph(x, *plan.glyph, font.doubleByteGlyphWidth);
        } else if (!canvas.DrawText(x, bytes, length)) {
            return false;
        }
        x += plan.advance;
    }
    canvas.CopyTo(image);
    return true;
}

// The canvas of one batch of cells, all of the renderer's geometry.
class BatchCanvas {
public:
    BatchCanvas(const PanelRenderer& renderer, LANGID user, ModelType model)
        : m_font(renderer.font),
          m_user(user),
          m_model(model),
          m_canvas(renderer.panelWidth, renderer.cellHeight) {
        m_open = m_canvas.Open(user);
    }
    bool Draw(const std::string& text, PanelImage& image, int maxWidth) {
        if (!m_open) {
            return false;
        }
        m_canvas.Clear();
        return DrawCell(m_font, m_user, m_model, m_canvas, text, image, maxWidth);
    }

private:
    const PanelFont& m_font;
    LANGID m_user;
    ModelType m_model;
    CellCanvas m_canvas;
    bool m_open;
};

}  // namespace

bool RenderTextCell(const PanelRenderer& renderer, LANGID userLanguage, ModelType model,
                    const std::string& text, PanelImage& image, int maxWidth) {
    if (PanelClassOf(model) == kPanelText) {
        return true;
    }
    CellCanvas canvas(renderer.panelWidth, renderer.cellHeight);
    return canvas.Open(userLanguage) &&
           DrawCell(renderer.font, userLanguage, model, canvas, text, image, maxWidth);
}

bool RenderMessageCells(const PanelRenderer& renderer, LANGID userLanguage, ModelType model,
                        const PanelMessages& messages, PanelImageStore& store) {
    PanelClass panel = PanelClassOf(model);
    if (panel == kPanelText) {
        return true;
    }
    bool small = UsesSmallPanel(panel);
    int notices = small ? 16 : 10;
    int errors = small ? 15 : 6;
    int dfsLines = small ? 4 : 2;
    int maxWidth = small ? kSmallPanelWidth : kWidePanelWidth;
    struct Run {
        int slot;
        int image;
        int count;
    };
    // Drawn in this order; slots 43 and 44 have no image.
    const Run runs[] = {
        {0, kNoticeImages, notices}, {16, kErrorImages, errors}, {31, kScanningImages, 4},
        {39, kGroupPatternImage, 1}, {40, kUUImages, 3},         {45, kStripUFDigitsImage, 1},
        {35, kCleaningImages, 4},    {46, kStripUFGJImage, 1},   {47, kStripDigitsImage, 1},
        {48, kDFSImages, dfsLines},  {52, kDogEarImages, 2},
    };
    BatchCanvas canvas(renderer, userLanguage, model);
    for (const Run& run : runs) {
        for (int i = 0; i < run.count; ++i) {
            if (!canvas.Draw(messages.slots[run.slot + i], store.images[run.image + i], maxWidth)) {
                return false;
            }
        }
    }
    return true;
}

void ClearJobListImages(PanelImageStore& store) {
    std::memset(&store.images[kJobListImages], 0, kJobListImageCount * sizeof(PanelImage));
}

bool RenderJobCells(const PanelRenderer& renderer, LANGID userLanguage, ModelType model,
                    const JobListLines& list, PanelImageStore& store) {
    PanelClass panel = PanelClassOf(model);
    if (panel == kPanelText) {
        return true;
    }
    ClearJobListImages(store);
    int maxWidth = UsesSmallPanel(panel) ? kSmallPanelWidth : kWidePanelWidth;
    BatchCanvas canvas(renderer, userLanguage, model);
    for (int g = 0; g < kJobListGroups; ++g) {
        for (int k = 0; k < kJobListLinesPerGroup; ++k) {
            const JobListLine& line = list.lines[g][k];
            if (!canvas.Draw(line.text, store.images[JobLineImage(g, k)], maxWidth) ||
                !canvas.Draw(line.label, store.images[JobLabelImage(g, k)], maxWidth)) {
                return false;
            }
        }
    }
    return true;
}
