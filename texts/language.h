#pragma once
// Language files next to the executable, the text lookup, and the help
// document.

#include <windows.h>

#include <string>

#include "frame/fixed_path.h"
#include "frame/profile_section.h"

struct LanguageState {
    PathBuffer languageFile = "";        // user's language: every text
    PathBuffer systemLanguageFile = "";  // system's language: only UUProductName
    std::string helpFile;
    LANGID userLanguage = 0;
};

LanguageState& Language();

// Chooses both language files and the help path. On failure the detail code
// names the step ("0001" to "0007").
bool InitLanguage();

// The texts are read through the ANSI functions, so a file is only readable in
// the code page it is written in: "ResCHS.ini" (GBK) for Simplified Chinese
// when the ANSI code page is 936, "ResENG.ini" for every other pair.
const char* LanguageFileName(LANGID language, UINT ansiCodePage);

// The detail code a box shows when a language text it needed was missing.
// Lookups never set it: the caller that needs the text reports it.
constexpr char kTextMissingDetail[] = "0006";

// Text of key in section Language of the user's language file; empty when the
// key is missing or empty, which is how a caller tells that it was not found.
// Leaves the codes alone.
std::string LangText(const char* key);
// Many texts of the user's language file looked up at once: the section is
// read with one profile call, each text answered as LangText answers it.
class LanguageTexts {
public:
    LanguageTexts();
    std::string Get(const char* key) const;

private:
    ProfileSection m_section;
};

// The help document: "Help\Tavrin-c.pdf" in the program's own folder (which
// ends with a backslash), else where the program was installed before its
// folder could be chosen, below Program Files.
std::string ChooseHelpFile(const std::string& programFolder, const std::string& programFiles);

// UUProductName from the system-language file; empty when missing. Leaves
// the codes alone.
std::string ProductNameText();

// The lookup on any file, without touching codes; false when it yields no
// characters.
bool ReadLangValue(const char* file, const char* key, std::string& text);

// Opens the help document; on failure main code "1006" and the
// CanNotOpenHelpError message, then clears the message-shown flag.
void OpenHelpDocument();
