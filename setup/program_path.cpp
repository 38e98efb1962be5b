/*
 * Builds the path of Tavrin.exe in this helper's own folder from the module path, failing when
 * anything is cut.
 */
#include "setup/program_path.h"

#include <windows.h>

namespace {
constexpr char kProgramName[] = "Tavrin.exe";
}

bool ProgramBesideHelper(PathBuffer path) {
    PathBuffer own = "";
    DWORD length = GetModuleFileNameA(nullptr, own, sizeof(own));
    if (length == 0 || length >= sizeof(own) || !CutAfterLastBackslash(own) ||
        !PathAppend(own, kProgramName)) {
        return false;
    }
    return PathCopy(path, kPathBytes, own);
}
