#pragma once
// A contact sheet being drawn: an 8-bit palette bitmap that GDI writes the
// captions into and the panel images are painted onto, pixel by pixel.

#include <windows.h>

#include <cstdint>
#include <string>

#include "panel/panel_image.h"
#include "tools/panelview/png_writer.h"

enum SheetColour : uint8_t {
    kPaper,       // sheet background
    kText,        // captions
    kMutedText,   // secondary captions
    kBand,        // section headings
    kLcd,         // the panel's area of an image
    kLcdInk,      // ink inside the panel's area
    kOutside,     // the image's bytes beyond the panel's width and height
    kOutsideInk,  // ink there: never expected, shown loud
    kFrame,
    kColourCount,
};

// The sheets' common measures: a panel image drawn at kScale, framed, one
// image a row of kRowHeight.
constexpr int kScale = 3;
constexpr int kMargin = 16;
constexpr int kBoxWidth = kPanelRowBytes * 8 * kScale + 2;
constexpr int kBoxHeight = kPanelImageRows * kScale + 2;
constexpr int kRowHeight = kBoxHeight + 8;

class Sheet {
public:
    Sheet(int width, int height);
    ~Sheet();
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    bool ok() const { return m_bits != nullptr; }
    int width() const { return m_width; }

    void Fill(int x, int y, int width, int height, SheetColour colour);
    void Text(int x, int y, const std::string& text, SheetColour colour = kText, bool bold = false);
    // The whole 128 x 16 image at scale, framed; the part outside
    // panelWidth x cellHeight is shaded.
    void Panel(int x, int y, const PanelImage& image, int panelWidth, int cellHeight, int scale);

    // The first height rows.
    PaletteImage Snapshot(int height) const;

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    HFONT m_font = nullptr;
    HFONT m_boldFont = nullptr;
    HGDIOBJ m_oldFont = nullptr;
    uint8_t* m_bits = nullptr;
    int m_width;
    int m_height;
    int m_stride;
};
