#pragma once
// The texts of the windows and the tray menu in the user's language.

#include <string>

// The text of a language key for a window, a control or a menu item; empty
// when the language file lacks it. A missing text is reported to the next box
// as detail code kTextMissingDetail, so that support learns the language
// file is incomplete even though the window shows nothing wrong.
std::string WindowText(const char* key);
