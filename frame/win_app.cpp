/*
 * Keeps the one application object reachable through AfxGetApp and AfxGetMainWnd, enables the
 * common controls on first request, and turns the process's command line into ParseParam calls.
 * The constructor records the newest application object in g_app, and the destructor clears g_app
 * only while it still points at that object. AfxWinMain runs InitInstance, then ExitInstance, and
 * writes the step trace after both, so the trace holds every step traced inside them.
 */
#include "frame/win_app.h"

#include <commctrl.h>

#include <string>

#include "frame/step_trace.h"
#include "frame/system_library.h"

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp() : m_hInstance(GetModuleHandleA(nullptr)) {
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this) {
        g_app = nullptr;
    }
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

bool EnableCommonControls() {
    // Loaded once and kept: the controls' window classes live in it.
    static SystemLibrary library("comctl32.dll");
    // The lambda runs only on the first call; a missing export or a failed call is kept as false
    // and never tried again.
    static const bool enabled = [] {
        auto initialise =
            library.Find<BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*)>("InitCommonControlsEx");
        INITCOMMONCONTROLSEX controls = {sizeof(controls),
                                         ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
        // A missing export short-circuits to false without a call.
        return initialise && initialise(&controls);
    }();
    return enabled;
}

int CWinApp::ExitInstance() {
    return 0;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
    ParseCommandLineText(GetCommandLineA(), info);
}

CWinApp* AfxGetApp() {
    return g_app;
}

HWND AfxGetMainWnd() {
    return g_app ? g_app->m_mainWindow : nullptr;
}

namespace {

// One argument by the C runtime's rules: whitespace separates, double quotes
// group, 2n backslashes before a quote give n backslashes, 2n+1 give n and a
// literal quote.
const char* NextArgument(const char* p, std::string& out) {
    out.clear();
    bool quoted = false;
    for (;;) {
        unsigned backslashes = 0;
        while (*p == '\\') {
            ++backslashes;
            ++p;
        }
        // Worked example: a\\\"b has three backslashes before the quote, giving 3/2 = 1 backslash
        // and, since 3 is odd, a literal quote: a\"b. Four backslashes would give two and toggle
        // quoting instead.
        if (*p == '"') {
            out.append(backslashes / 2, '\\');
            if (backslashes % 2) {
                out += '"';
            } else if (quoted && p[1] == '"') {
                out += '"';
                ++p;
            } else {
                quoted = !quoted;
            }
            ++p;
            continue;
        }
        // Backslashes not followed by a quote are kept as they are.
        out.append(backslashes, '\\');
        // p is left on the terminator or the blank, which the caller skips.
        if (*p == '\0' || (!quoted && (*p == ' ' || *p == '\t'))) {
            return p;
        }
        // The trail byte of a double-byte character goes with its lead byte, so it is never taken
        // for a quote, backslash or blank.
        if (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1]) {
            out += *p++;
        }
        out += *p++;
    }
}

const char* SkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    return p;
}

// The program name is split by simpler rules: quotes only group.
const char* SkipProgramName(const char* p) {
    bool quoted = false;
    while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
        if (*p == '"') {
            quoted = !quoted;
        }
        ++p;
    }
    return p;
}

}  // namespace

void ParseCommandLineText(const char* commandLine, CCommandLineInfo& info) {
    const char* p = SkipBlanks(SkipProgramName(commandLine));
    std::string argument;
    while (*p) {
        p = SkipBlanks(NextArgument(p, argument));
        // Blanks have just been skipped, so only trailing blanks or the end make this the last
        // argument.
        bool isLast = *p == '\0';
        // An empty quoted argument ("") gives argument[0] == '\0', which is not a flag.
        bool isFlag = argument[0] == '/' || argument[0] == '-';
        info.ParseParam(argument.c_str() + (isFlag ? 1 : 0), isFlag, isLast);
    }
}

int AfxWinMain(CWinApp& app) {
    TraceStep("main");
    app.InitInstance();
    int exitCode = app.ExitInstance();
    TraceStep("exit");
    WriteStepTrace();
    return exitCode;
}
