#pragma once
// Tavrin.exe beside this program: the package installs the helper into the
// program's folder, and the steps run from there work on that copy.

#include "frame/fixed_path.h"

// The full path of Tavrin.exe in this program's folder; false when it does not
// fit the buffer.
bool ProgramBesideHelper(PathBuffer path);
