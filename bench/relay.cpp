// relay: the reference for a button press. A minimal Win32 program built like
// Tavrin.exe that starts the program named by its first argument with the
// rest of its command line and exits, so that a press through it costs two
// bare process starts and nothing else. Built as relay_user32, it also loads
// user32 as every window program does, to show what that alone costs.

#include <windows.h>

#include <string>

namespace {

// The command line after the program name and the blanks that follow it.
const char* AfterFirstWord(const char* p) {
    bool quoted = false;
    while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
        if (*p == '"') {
            quoted = !quoted;
        }
        ++p;
    }
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    return p;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
#ifdef RELAY_LOADS_USER32
    if (!IsCharAlphaA('A')) {
        return 1;
    }
#endif
    // The relay's arguments: "PROGRAM" ARGUMENTS...; the started command
    // line is those arguments as they are.
    std::string commandLine = AfterFirstWord(GetCommandLineA());
    if (commandLine.empty()) {
        return 1;
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return 1;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}
