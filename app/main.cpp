#include "app/tavrin_app.h"
#include "frame/crash_dump.h"

// The one application object, alive for the whole process.
static CTavrinApp theApp;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    InstallCrashHandler();
    return AfxWinMain(theApp);
}
