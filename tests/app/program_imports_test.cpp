// The libraries Tavrin.exe imports. Every process maps all of them before its
// first line runs, and most processes are started for a button press, hand
// it over and end: a library that only a resident start or a fault needs is
// loaded when first used instead.

#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <set>
#include <string>

#include "frame/owners.h"

namespace {

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The names of the libraries an image imports at load time, lower case.
std::set<std::string> LoadTimeImports(HMODULE image) {
    const auto* base = reinterpret_cast<const BYTE*>(image);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    std::set<std::string> names;
    if (directory.VirtualAddress == 0) {
        return names;
    }
    for (const auto* entry =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         entry->Name != 0; ++entry) {
        names.insert(Lower(reinterpret_cast<const char*>(base + entry->Name)));
    }
    return names;
}

TEST(ProgramImports, LibrariesOnlyAResidentOrAFaultNeedsAreNotImported) {
    std::string program = std::string(TAVRIN_WIN_BINARY_DIR) + "\\bin\\Tavrin.exe";
    // Mapped as an image, its own imports not loaded and no code run.
    ModuleOwner image(LoadLibraryExA(program.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES));
    ASSERT_TRUE(image) << program << ": error " << GetLastError();
    std::set<std::string> imports = LoadTimeImports(image.get());
    // The scan of the table works: the program cannot run without these.
    ASSERT_TRUE(imports.count("kernel32.dll") && imports.count("user32.dll"));
    // The startup shortcut, the common controls of the settings window and
    // the crash dump.
    for (const char* lateLibrary : {"ole32.dll", "comctl32.dll", "dbghelp.dll"}) {
        EXPECT_EQ(imports.count(lateLibrary), 0u) << lateLibrary << " is imported";
    }
}

}  // namespace
