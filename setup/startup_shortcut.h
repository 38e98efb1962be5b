#pragma once
// The startup shortcut "Tavrin Panel.lnk" in the common Startup folder: the
// package creates it from its own tables, and the program writes the same
// file again at each start when it may.

// Deletes the shortcut; done as well when there is none. An exit code.
int RemoveStartupShortcut();
