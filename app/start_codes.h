#pragma once
// The codes of the start-up's messages (main codes) and of the steps of the
// start-up's own operations (detail codes); the steps of other folders'
// operations name theirs beside them. A message shows "(Code:" main detail
// ")", which users read out to support.

namespace start_code {
constexpr char kFrameNotStarted[] = "0001";
constexpr char kNoLanguageFile[] = "0002";  // shown with fixed texts
constexpr char kNoSettingsFolder[] = "0003";
// "0004" is not used: looking up the startup shortcut's folder cannot end a
// start (without the folder, no shortcut is saved).
constexpr char kNoProgramFolder[] = "0005";
constexpr char kSettingsNotWritten[] = "0006";
constexpr char kNoLaunchInfo[] = "0007";
constexpr char kShortcutNotSaved[] = "0008";
constexpr char kNoLaunchInfoAgain[] = "0009";
constexpr char kEventNotLaunched[] = "0010";
constexpr char kShortcutNotSavedHidden[] = "0011";
constexpr char kTrayIconNotRemoved[] = "0012";
}  // namespace start_code

// CreateStartupShortcut.
namespace shortcut_detail {
constexpr char kNoApartment[] = "0000";
constexpr char kNoShellLink[] = "0002";
}  // namespace shortcut_detail

// The button event in the event process: writing it for the resident.
namespace event_keys_detail {
constexpr char kIdNotWritten[] = "0001";
constexpr char kScannerNotWritten[] = "0002";
}  // namespace event_keys_detail

// The button event in the resident instance.
namespace event_code {
constexpr char kWindowOpen[] = "1010";  // text CanNotScanError
constexpr char kNotLaunched[] = "1011";
}  // namespace event_code
