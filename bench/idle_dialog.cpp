// idle_dialog: the reference for an idle resident program. A minimal Win32
// program built like Tavrin.exe that runs a hidden modal dialog (from an
// in-memory template) with the main title "Tavrin Bench Dialog" until it
// gets WM_CLOSE.

#include <windows.h>

namespace {

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_CLOSE:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

// A dialog template with no controls, its title and font size in place.
struct DialogTemplate {
    DLGTEMPLATE header;
    WORD menu;
    WORD windowClass;
    WCHAR title[20];
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    DialogTemplate dialog = {};
    dialog.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.header.cx = 200;
    dialog.header.cy = 100;
    const wchar_t title[] = L"Tavrin Bench Dialog";
    static_assert(sizeof(title) == sizeof(dialog.title), "the title fills its field");
    for (size_t i = 0; i < sizeof(title) / sizeof(title[0]); ++i) {
        dialog.title[i] = title[i];
    }
    DialogBoxIndirectParamA(instance, &dialog.header, nullptr, DialogProc, 0);
    return 0;
}
