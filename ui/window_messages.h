#pragma once
// The program's window messages and commands, and the names by which other
// processes find a running copy.

#include <windows.h>

// Values the outside relies on. Other programs (the scanner's companion
// programs, the setup package), other versions of this program and the shell
// send these numbers and open these names: none of them may change.
//
// Messages to the settings window, which they find by its title (the
// language files' Maintitle) and the property below.
constexpr UINT kMsgTrayIcon = 1124;      // from the shell: the notification-area icon
constexpr UINT kMsgNothing1392 = 1392;   // from other programs: answered, no effect
constexpr UINT kMsgNothing1395 = 1395;   // from other programs: answered, no effect
constexpr UINT kMsgExit = 1426;          // from other programs: end the program
constexpr UINT kMsgShowSettings = 1427;  // from a second instance started without switch
constexpr UINT kMsgButtonEvent = 1428;   // from an instance started for a button event
constexpr UINT kMsgRequestPush = 2304;   // from other programs: push, tell whether jobs exist
// WM_COMMAND identifiers other programs send.
constexpr UINT kCmdExit = 1425;        // end the program
constexpr UINT kCmdAppChoice1 = 1324;  // App = 1
constexpr UINT kCmdAppChoice2 = 1325;  // App = 2
// The handled answer to a button event hand-over (message 1428).
constexpr LRESULT kButtonEventTaken = 100;
// The settings window's title, Maintitle in every language file: the setup
// helper finds running copies by it.
constexpr char kSettingsWindowTitle[] = "Tavrin Panel";
// Marks the settings window of a running instance, so that the instance
// search never takes one of the program's message boxes for it.
constexpr char kSettingsWindowProperty[] = "Tavrin.SettingsWindow";
// The single-instance mutexes are these prefixes and the executable's base
// name ("Global\Tavrin"): other programs test for the global one.
constexpr char kInstanceMutexPrefix[] = "Global\\";
constexpr char kSessionMutexPrefix[] = "Local\\";
// An event every running copy, in every session, waits on: the setup package
// sets it to end them all before it removes or replaces their files, and
// resets it afterwards. Manual reset; created by whichever copy starts first,
// with this security: SYSTEM and administrators may set it, every logged-on
// user may wait on it, and the creator's owner rights go no further.
constexpr char kStopEventName[] = "Global\\Tavrin.Stop";
constexpr char kStopEventSecurity[] =
    "D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x00100000;;;AU)(A;;0x00100000;;;OW)";

// The program's own numbers, seen by no other program.
constexpr UINT kMsgPushJobs = 1393;     // posted to ourselves by 2304: push the settings
constexpr UINT kMsgReloadTexts = 1394;  // posted when the custom job switch changed
constexpr UINT kCmdHelp = 9;            // the Help button
constexpr UINT kCmdMenuHelp = 1424;     // the tray menu's Help item
constexpr UINT kCmdModeOnePush = 1224;  // tray menu mode items
constexpr UINT kCmdModeTouchFree = 1225;
constexpr UINT kCmdModeNotUsed = 1226;
constexpr UINT kSysCmdAbout = 16;  // system menu item that opens the About box
