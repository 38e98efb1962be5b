#pragma once
// The tray icon's popup menu, apart from the window so that it can be built
// and checked on its own.

#include <windows.h>

// Mode items grayed while the window is visible, otherwise the current mode
// checked. The caller destroys it.
HMENU BuildTrayMenu(bool windowVisible, WORD setting);
