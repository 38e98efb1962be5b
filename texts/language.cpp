/*
 * Finds the language files and the help document when the program starts, and reads texts from
 * section Language. InitLanguage takes the program's folder and Program Files, builds the
 * user-language and system-language file paths into the process-wide LanguageState, and checks
 * only that the user file exists. Each failing step leaves its own detail code and makes
 * InitLanguage return false. Lookups go through the ANSI profile functions and ExpandValue.
 * OpenHelpDocument opens the path that InitLanguage chose.
 */
#include "texts/language.h"

#include <shellapi.h>
#include <shlobj.h>

#include "texts/coded_message.h"
#include "texts/text_keys.h"

namespace {

// Detail codes of InitLanguage: the step that failed. The caller shows them
// with its own main code, in fixed texts.
namespace init_detail {
// Numbered in the order InitLanguage runs its steps.
constexpr char kNoProgramPath[] = "0001";
constexpr char kNoProgramFiles[] = "0002";
constexpr char kUserFileCopy[] = "0003";
constexpr char kUserFileAppend[] = "0004";
constexpr char kNoUserFile[] = "0005";
constexpr char kSystemFileCopy[] = "0006";
constexpr char kSystemFileAppend[] = "0007";
}  // namespace init_detail

// The help document could not be opened: main code, text CanNotOpenHelpError.
constexpr char kHelpNotOpened[] = "1006";

constexpr char kSection[] = "Language";
constexpr char kProductFolder[] = "\\Orlentex\\Tavrin";
constexpr char kHelpFileName[] = "Tavrin-c.pdf";
constexpr char kHelpInFolder[] = "Help\\Tavrin-c.pdf";
constexpr LANGID kSimplifiedChinese = 0x0800;  // masked with 0xFC00: primary 04h, sub 2
constexpr UINT kChineseCodePage = 936;         // the code page ResCHS.ini is written in

// Language values are shown as they are: "%%" stands for "%" and every other
// '%' sequence stays as written. No value is ever used as a format.
std::string ExpandValue(const char* value) {
    // E.g. "50%% done\n" as written in the file, a backslash and then n, gives "50% done" followed
    // by a newline.
    std::string text;
    for (const char* p = value; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            text += '%';
            // Skips the second character of the pair, so "%%%" gives "%%".
            ++p;
        } else if (p[0] == '\\' && p[1] == 'n') {
            text += '\n';
            ++p;
        } else {
            text += *p;
        }
    }
    return text;
}

// Program folder + file name for one language; the copy and append failures
// carry their own detail codes.
bool BuildLanguagePath(char (&path)[kPathBytes], const char* folder, LANGID language,
                       UINT ansiCodePage, const char* copyCode, const char* appendCode) {
    // Failures of the copy and the append report different codes, so a box names which of the two
    // steps failed.
    if (!PathCopy(path, folder)) {
        SetDetailCode(copyCode);
        return false;
    }
    if (!PathAppend(path, LanguageFileName(language, ansiCodePage))) {
        SetDetailCode(appendCode);
        return false;
    }
    return true;
}

}  // namespace

LanguageState& Language() {
    static LanguageState state;
    return state;
}

const char* LanguageFileName(LANGID language, UINT ansiCodePage) {
    // 0x0804 masks to 0x0800 with primary 04h and is Chinese; 0x0404 masks to 0x0400 and falls to
    // English.
    bool chinese =
        (language & 0xFC00) == kSimplifiedChinese && PRIMARYLANGID(language) == LANG_CHINESE;
    return chinese && ansiCodePage == kChineseCodePage ? "ResCHS.ini" : "ResENG.ini";
}

bool InitLanguage() {
    LanguageState& state = Language();
    // One byte more than GetModuleFileNameA may fill, so a length of kPathBytes means the path was
    // cut, and that is rejected.
    char folder[kPathBytes + 1] = "";
    DWORD length = GetModuleFileNameA(nullptr, folder, kPathBytes);
    // Cutting after the last backslash leaves a folder that ends with a backslash, which the file
    // names and ChooseHelpFile are appended to.
    if (length == 0 || length >= kPathBytes || !CutAfterLastBackslash(folder)) {
        SetDetailCode(init_detail::kNoProgramPath);
        return false;
    }
    char programFiles[MAX_PATH] = "";
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT,
                                programFiles))) {
        SetDetailCode(init_detail::kNoProgramFiles);
        return false;
    }
    state.userLanguage = GetUserDefaultLangID();
    LANGID systemLanguage = GetSystemDefaultLangID();
    UINT codePage = GetACP();
    // Both paths are built before any existence check; the system-language file is never checked
    // for existence.
    if (!BuildLanguagePath(state.languageFile, folder, state.userLanguage, codePage,
                           init_detail::kUserFileCopy, init_detail::kUserFileAppend) ||
        !BuildLanguagePath(state.systemLanguageFile, folder, systemLanguage, codePage,
                           init_detail::kSystemFileCopy, init_detail::kSystemFileAppend)) {
        return false;
    }
    if (!FileExists(state.languageFile)) {
        SetDetailCode(init_detail::kNoUserFile);
        return false;
    }
    // Chosen only after every check has passed, so a failed start leaves helpFile unchanged.
    state.helpFile = ChooseHelpFile(folder, programFiles);
    return true;
}

std::string ChooseHelpFile(const std::string& programFolder, const std::string& programFiles) {
    std::string beside = programFolder + kHelpInFolder;
    if (FileExists(beside.c_str())) {
        return beside;
    }
    std::string product = programFiles + kProductFolder;
    std::string help = product + "\\" + kHelpInFolder;
    if (FileExists(help.c_str())) {
        return help;
    }
    // Returned even when it does not exist; OpenHelpDocument reports the failure when the document
    // is opened.
    return product + "\\" + kHelpFileName;
}

bool ReadLangValue(const char* file, const char* key, std::string& text) {
    char value[kPathBytes] = "";
    // With an empty default, a missing key and an empty value both give "" and false.
    GetPrivateProfileStringA(kSection, key, "", value, sizeof(value), file);
    // Terminates a value that filled the buffer.
    value[sizeof(value) - 1] = '\0';
    if (value[0] == '\0') {
        text.clear();
        return false;
    }
    text = ExpandValue(value);
    return true;
}

std::string LangText(const char* key) {
    std::string text;
    ReadLangValue(Language().languageFile, key, text);
    return text;
}

LanguageTexts::LanguageTexts() : m_section(kSection, Language().languageFile) {}

std::string LanguageTexts::Get(const char* key) const {
    // Uses the same size limit as ReadLangValue's buffer, so both give the same text.
    std::string value = m_section.String(key, kPathBytes);
    return value.empty() ? value : ExpandValue(value.c_str());
}

std::string ProductNameText() {
    std::string text;
    // Read from the system-language file, not the user's.
    ReadLangValue(Language().systemLanguageFile, text_key::kUUProductName, text);
    return text;
}

void OpenHelpDocument() {
    HINSTANCE result = ShellExecuteA(nullptr, "open", Language().helpFile.c_str(), nullptr, nullptr,
                                     SW_SHOWNORMAL);
    // ShellExecuteA returns a value above 32 on success.
    if (reinterpret_cast<INT_PTR>(result) <= 32) {
        SetMainCode(kHelpNotOpened);
        ShowErrorText(text_key::kCanNotOpenHelpError);
        // The flag is cleared again, so later boxes still show after this one.
        ClearMessageShown();
    }
}
