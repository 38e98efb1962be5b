#include "setup/startup_shortcut.h"

#include <windows.h>
#include <shlobj.h>

#include "frame/fixed_path.h"
#include "setup/helper_exit.h"

namespace {
constexpr char kStartupShortcutName[] = "\\Tavrin Panel.lnk";
}

int RemoveStartupShortcut() {
    PathBuffer path = "";
    if (FAILED(
            SHGetFolderPathA(nullptr, CSIDL_COMMON_STARTUP, nullptr, SHGFP_TYPE_CURRENT, path)) ||
        !PathAppend(path, kStartupShortcutName)) {
        return kFailed;
    }
    if (DeleteFileA(path) || GetLastError() == ERROR_FILE_NOT_FOUND ||
        GetLastError() == ERROR_PATH_NOT_FOUND) {
        return kDone;
    }
    return kFailed;
}
