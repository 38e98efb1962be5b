/*
 * Builds the tray icon's popup menu from the window's visibility and the current button mode: a
 * bracketed heading, the three mode items indented below it, then a Help item between separators.
 */
#include "ui/tray_menu.h"

#include <cstddef>
#include <string>

#include "settings/settings.h"
#include "texts/text_keys.h"
#include "ui/window_text.h"
#include "ui/window_messages.h"

namespace {

constexpr std::size_t kMenuTextBytes = 252;

// Menu texts are held in a 252-byte buffer: a longer one is cut there.
std::string MenuText(const std::string& text) {
    // Keeps at most 251 bytes, kMenuTextBytes less one, so a 300-byte text comes back as its first
    // 251.
    return text.substr(0, kMenuTextBytes - 1);
}

}  // namespace

HMENU BuildTrayMenu(bool windowVisible, WORD setting) {
    HMENU menu = CreatePopupMenu();
    if (!menu) {
        return nullptr;
    }
    UINT modeState = windowVisible ? MF_GRAYED : MF_ENABLED;
    // While the window is visible no mode item is checked, since all of them are grayed.
    auto checked = [&](bool on) { return windowVisible || !on ? 0u : MF_CHECKED; };
    AppendMenuA(menu, MF_STRING, 0,
                MenuText("[" + WindowText(text_key::kScanButton) + "]").c_str());
    AppendMenuA(menu, MF_STRING | modeState | checked(setting == kOnePush), kCmdModeOnePush,
                ("  " + WindowText(text_key::kMenuScan1)).c_str());
    AppendMenuA(menu, MF_STRING | modeState | checked(setting == kTouchFree), kCmdModeTouchFree,
                ("  " + WindowText(text_key::kMenuScan2)).c_str());
    // Any value other than the two modes, such as one another program wrote, checks the not-used
    // item.
    AppendMenuA(menu, MF_STRING | modeState | checked(setting != kOnePush && setting != kTouchFree),
                kCmdModeNotUsed, ("  " + WindowText(text_key::kMenuScan3)).c_str());
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING | modeState, kCmdMenuHelp,
                MenuText(WindowText(text_key::kMenuHelp)).c_str());
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    return menu;
}
