#pragma once
// A settings window in an elevated process: Windows drops messages to it from
// programs that run with the user's normal rights, unless it lets them in.

#include <windows.h>

// Whether the token is elevated (TokenElevation); false when that cannot be
// read.
bool IsTokenElevated(HANDLE token);

// In an elevated process, lets the messages other programs and the shell send
// to the window (1426, 1427, 1428, 2304, TaskbarCreated) through from
// lower-integrity senders. Nothing changes in a process that is not elevated.
// False when the system refused.
bool AllowDocumentedMessages(HWND window);
