#pragma once
// The codes of the settings window's messages (main codes) and of the steps
// of its own operations (detail codes). A message shows "(Code:" main detail
// ")", which users read out to support.

namespace window_code {
constexpr char kOkNotSaved[] = "1000";
constexpr char kOkNoTrayIcon[] = "1002";
constexpr char kCancelNoTrayIcon[] = "1005";
constexpr char kModeNotSaved[] = "1007";
constexpr char kAppChoiceNotSaved[] = "1008";
constexpr char kClickNotSaved[] = "1009";
}  // namespace window_code

// AddTrayIcon and RemoveTrayIcon.
namespace tray_detail {
constexpr char kNoIcon[] = "1001";
constexpr char kNotAdded[] = "1002";
constexpr char kNotRemoved[] = "1003";
}  // namespace tray_detail

// A click on the icon whose settings cannot be written: which click.
namespace click_detail {
constexpr char kDoubleClick[] = "1001";
constexpr char kContextMenu[] = "1003";
}  // namespace click_detail

// A mode chosen in the tray menu that cannot be written.
constexpr char kModeNotSavedDetail[] = "0001";

// The About box's version text: the step of ReadFileVersion that failed.
namespace version_detail {
constexpr char kNoVersionSize[] = "0001";
constexpr char kNoVersionInfo[] = "0002";
constexpr char kNoTranslation[] = "0003";
constexpr char kNoFileVersion[] = "0004";
constexpr char kNoMemory[] = "0005";
}  // namespace version_detail
