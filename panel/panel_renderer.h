#pragma once
// Draws texts into panel images: the panel geometry, the built-in bitmap
// fonts chosen by the ANSI code page, one text into one image with GDI, and
// the two batches that fill the image store from the message catalogue and
// from the job list's lines. It keeps nothing of its own: the renderer, the
// user's language and the catalogue come from the caller.

#include <windows.h>

#include <string>

#include "panel/glyphs/glyph_table.h"
#include "models/model_types.h"
#include "panel/panel_image.h"
#include "panel/panel_messages.h"

// One line of the job list and the label drawn beside it.
struct JobListLine {
    std::string text;
    std::string label;
};

// The job list as the panel shows it: for each group, its own line (0), then
// the lines of its jobs (1 to 10).
struct JobListLines {
    JobListLine lines[kJobListGroups][kJobListLinesPerGroup];
};

// The built-in font for the process's ANSI code page. All zero, and no
// table, before PreparePanelFont and when "NotUseIntFont.ini" switches the
// built-in fonts off.
struct PanelFont {
    int codePage = 0;
    int doubleByteGlyphWidth = 0;            // 11 for code pages 932 and 949, else 12
    int glyphHeight = 0;                     // 12
    int singleByteGlyphWidth = 0;            // 7
    const GlyphEntry* glyphTable = nullptr;  // none: every character in the system font
};

// What drawing reads besides the text: the geometry of the panel class and
// the built-in font.
struct PanelRenderer {
    int cellHeight = kWidePanelRows;  // rows per image, or kSmallPanelRows on panel classes 2 and 3
    int panelWidth = kWidePanelWidth;  // pixels per row, or kSmallPanelWidth on classes 2 and 3
    int imageSize = kPanelImageBytes;
    PanelFont font;
};

// Fills font for the ANSI code page, once at start-up with the process's
// own. A file "NotUseIntFont.ini" in the current directory leaves it empty.
void PreparePanelFont(UINT codePage, PanelFont& font);

// Sets the renderer's cell height and panel width for the panel class of the
// model type.
void PreparePanelGeometry(ModelType model, PanelRenderer& renderer);

// Draws text left-aligned from column 0, row 0 into image, cut before the
// first character that would pass maxWidth, as the model type's panel shows
// it, with the renderer's geometry and font. The user's language picks the
// system font for characters without a built-in glyph and, for Chinese
// users, drops the spacing after double-byte glyphs. The image is written
// only on success; text panels (class 6) take no images and succeed
// untouched.
bool RenderTextCell(const PanelRenderer& renderer, LANGID userLanguage, ModelType model,
                    const std::string& text, PanelImage& image, int maxWidth);

// Draws the catalogue's slots into images 0 to 53 for the model type's panel
// class, as RenderTextCell draws; images it does not draw keep their
// contents. Stops at the first failure.
bool RenderMessageCells(const PanelRenderer& renderer, LANGID userLanguage, ModelType model,
                        const PanelMessages& messages, PanelImageStore& store);

// Clears the job list (images 54 to 273) and draws the lines and labels into
// it, as RenderTextCell draws. Stops at the first failure.
bool RenderJobCells(const PanelRenderer& renderer, LANGID userLanguage, ModelType model,
                    const JobListLines& list, PanelImageStore& store);

// Blanks the job list, images 54 to 273.
void ClearJobListImages(PanelImageStore& store);
