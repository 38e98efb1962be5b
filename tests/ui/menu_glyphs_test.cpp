// The Chinese tray menu as a screenshot shows it: every character of every
// item drawn with the system's menu font must be a real glyph, not the box
// that stands for a missing one. Runs under a Chinese locale, where it checks
// the Wine prefix the tests and the demo draw in.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "frame/owners.h"
#include "texts/language.h"
#include "ui/tray_menu.h"

namespace {

constexpr int kCell = 48;
constexpr wchar_t kSurelyMissing = 0xE000;  // a private-use code no font here draws

// The pixels of one character drawn with `font` in a white cell.
std::vector<DWORD> DrawCharacter(HFONT font, wchar_t character) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kCell;
    info.bmiHeader.biHeight = -kCell;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    DcOwner dc(CreateCompatibleDC(nullptr));
    void* bits = nullptr;
    GdiObjectOwner bitmap(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dc || !bitmap || !bits) {
        return {};
    }
    HGDIOBJ oldBitmap = SelectObject(dc.get(), bitmap.get());
    HGDIOBJ oldFont = SelectObject(dc.get(), font);
    RECT cell = {0, 0, kCell, kCell};
    FillRect(dc.get(), &cell, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    TextOutW(dc.get(), 4, 4, &character, 1);
    GdiFlush();
    std::vector<DWORD> pixels(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + kCell * kCell);
    SelectObject(dc.get(), oldFont);
    SelectObject(dc.get(), oldBitmap);
    return pixels;
}

std::wstring MenuItemText(HMENU menu, int position) {
    char text[256] = "";
    GetMenuStringA(menu, position, text, sizeof(text), MF_BYPOSITION);
    wchar_t wide[256] = L"";
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 256);
    return wide;
}

TEST(TrayMenuGlyphs, ChineseMenuItemsDrawRealGlyphs) {
    if (GetACP() != 936) {
        GTEST_SKIP() << "runs under the Chinese locale";
    }
    strcpy(Language().languageFile, TAVRIN_WIN_SOURCE_DIR "\\lang\\ResCHS.ini");
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
    GdiObjectOwner font(CreateFontIndirectW(&metrics.lfMenuFont));
    ASSERT_TRUE(font);
    HFONT menuFont = static_cast<HFONT>(font.get());
    std::vector<DWORD> missing = DrawCharacter(menuFont, kSurelyMissing);
    ASSERT_FALSE(missing.empty());

    HMENU menu = BuildTrayMenu(false, 1);
    ASSERT_TRUE(menu);
    int chineseCharacters = 0;
    for (int item = 0; item < GetMenuItemCount(menu); ++item) {
        for (wchar_t character : MenuItemText(menu, item)) {
            if (character < 0x2E80) {
                continue;
            }
            ++chineseCharacters;
            EXPECT_TRUE(DrawCharacter(menuFont, character) != missing)
                << "menu item " << item << ": U+" << std::hex << static_cast<int>(character)
                << " is drawn as the missing-glyph box by the menu font";
        }
    }
    DestroyMenu(menu);
    EXPECT_GT(chineseCharacters, 0) << "the Chinese menu has no Chinese text to check";
}

}  // namespace
