#pragma once
// The component object library, loaded when a process first uses it. Only a
// resident start needs it (to save the startup shortcut): a process started
// for a button event, which hands the press over and ends, never maps it nor
// the libraries it brings along.

#include <objbase.h>

// CoInitializeEx, CoUninitialize and CoCreateInstance of the library. Without
// the library the first and the last fail with HRESULT_FROM_WIN32
// (ERROR_MOD_NOT_FOUND), and ComUninitialize, which follows only a
// ComInitialize that succeeded, does nothing.
HRESULT ComInitialize(DWORD model);
void ComUninitialize();
HRESULT ComCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID interfaceId,
                          void** object);
