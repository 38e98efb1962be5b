// The shipped language files, read the way the program reads them: key by key
// through the profile functions, each file in its own code page. Panel lines
// must fit the panel that draws them, because the renderer cuts whatever does
// not fit without a mark.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "texts/text_keys.h"
#include "ui/window_messages.h"

namespace {

constexpr char kSection[] = "Language";
constexpr DWORD kLookupBytes = 260;  // the program's lookup buffer; 259 bytes of text
constexpr char kMainTitle[] = "Tavrin Panel";

// Where a text is shown decides what it may hold.
enum class Use {
    Window,     // dialog, tray menu, message boxes: any length up to the lookup limit
    Panel128,   // model-type-11 family: 16 single-byte characters, no double-byte ones
    Panel104,   // four-line family: 104 pixels wide
    PanelBoth,  // dog-ear lines, drawn on both panels
    Unshown,    // loaded for every model, not drawn; kept to the narrower panel
};

struct RequiredKey {
    const char* name;
    Use use;
};

const RequiredKey kRequiredKeys[] = {
    {"Maintitle", Use::Window},
    {"ScanButton", Use::Window},
    {"ScanButtonRadio1", Use::Window},
    {"ScanButtonRadio2", Use::Window},
    {"ScanButtonRadio3", Use::Window},
    {"Help", Use::Window},
    {"Ok", Use::Window},
    {"Cancel", Use::Window},
    {"MenuScan1", Use::Window},
    {"MenuScan2", Use::Window},
    {"MenuScan3", Use::Window},
    {"MenuHelp", Use::Window},
    {"Versiontitle", Use::Window},
    {"Version", Use::Window},
    {"SystemError", Use::Window},
    {"Errortitle", Use::Window},
    {"CanNotOpenHelpError", Use::Window},
    {"CanNotScanError", Use::Window},
    {"ProgramExeFailed", Use::Window},
    {"UUProductName", Use::Window},

    {"LcdRefPlateF1", Use::Panel128},
    {"LcdRefPlateF2", Use::Panel128},
    {"LcdRefPlateB1", Use::Panel128},
    {"LcdRefPlateB2", Use::Panel128},
    {"LcdCleanRoller1", Use::Panel128},
    {"LcdCleanRoller2", Use::Panel128},
    {"LcdReplaceRoller1", Use::Panel128},
    {"LcdReplaceRoller2", Use::Panel128},
    {"LcdIonizer1", Use::Panel128},
    {"LcdIonizer2", Use::Panel128},
    {"LcdJam", Use::Panel128},
    {"LcdStuckPaper", Use::Panel128},
    {"LcdDoubleFeed", Use::Panel128},
    {"LcdStapleDetected", Use::Panel128},
    {"LcdDoorOpen", Use::Panel128},
    {"LcdSystem", Use::Panel128},
    {"LcdScanning", Use::Panel128},
    {"LcdUU", Use::Panel128},
    {"LcdDFS1", Use::Panel128},
    {"LcdDFS2", Use::Panel128},
    {"LcdDogEar1", Use::PanelBoth},
    {"LcdDogEar2", Use::PanelBoth},

    {"LcdQ7RefPlateF1", Use::Panel104},
    {"LcdQ7RefPlateF2", Use::Panel104},
    {"LcdQ7RefPlateF3", Use::Panel104},
    {"LcdQ7RefPlateF4", Use::Panel104},
    {"LcdQ7RefPlateB1", Use::Panel104},
    {"LcdQ7RefPlateB2", Use::Panel104},
    {"LcdQ7RefPlateB3", Use::Panel104},
    {"LcdQ7RefPlateB4", Use::Panel104},
    {"LcdQ7CleanRoller1", Use::Panel104},
    {"LcdQ7CleanRoller2", Use::Panel104},
    {"LcdQ7CleanRoller3", Use::Panel104},
    {"LcdQ7CleanRoller4", Use::Panel104},
    {"LcdQ7ReplaceRoller1", Use::Panel104},
    {"LcdQ7ReplaceRoller2", Use::Panel104},
    {"LcdQ7ReplaceRoller3", Use::Panel104},
    {"LcdQ7ReplaceRoller4", Use::Panel104},
    {"LcdQ7Jam1", Use::Panel104},
    {"LcdQ7Jam2", Use::Panel104},
    {"LcdQ7Jam3", Use::Panel104},
    {"LcdQ7StuckPaper1", Use::Panel104},
    {"LcdQ7StuckPaper2", Use::Panel104},
    {"LcdQ7StuckPaper3", Use::Panel104},
    {"LcdQ7DoubleFeed1", Use::Panel104},
    {"LcdQ7DoubleFeed2", Use::Panel104},
    {"LcdQ7DoubleFeed3", Use::Panel104},
    {"LcdQ7DoorOpen1", Use::Panel104},
    {"LcdQ7DoorOpen2", Use::Panel104},
    {"LcdQ7DoorOpen3", Use::Panel104},
    {"LcdQ7System1", Use::Panel104},
    {"LcdQ7System2", Use::Panel104},
    {"LcdQ7System3", Use::Panel104},
    {"LcdQ7Scanning1", Use::Panel104},
    {"LcdQ7Scanning2", Use::Panel104},
    {"LcdQ7Scanning3", Use::Panel104},
    {"LcdQ7Scanning4", Use::Panel104},
    {"LcdQ7Cleaning1", Use::Panel104},
    {"LcdQ7Cleaning2", Use::Panel104},
    {"LcdQ7Cleaning3", Use::Panel104},
    {"LcdQ7Cleaning4", Use::Panel104},
    {"LcdQ7UU1", Use::Panel104},
    {"LcdQ7UU2", Use::Panel104},
    {"LcdQ7UU3", Use::Panel104},
    {"LcdQ7DFS1", Use::Panel104},
    {"LcdQ7DFS2", Use::Panel104},
    {"LcdQ7DFS3", Use::Panel104},
    {"LcdQ7DFS4", Use::Panel104},

    {"LcdScanStart", Use::Unshown},
    {"LcdStartVKT", Use::Unshown},
};

struct LanguageFile {
    const char* name;
    UINT codePage;
};

const LanguageFile kFiles[] = {{"ResENG.ini", 1252}, {"ResCHS.ini", 936}};

void PrintTo(const LanguageFile& file, std::ostream* out) {
    *out << file.name << " (code page " << file.codePage << ")";
}

std::string PathOf(const char* fileName) {
    return std::string(TAVRIN_WIN_SOURCE_DIR "\\lang\\") + fileName;
}

std::string ReadValue(const std::string& path, const char* key) {
    char value[kLookupBytes] = "";
    GetPrivateProfileStringA(kSection, key, "", value, sizeof(value), path.c_str());
    value[sizeof(value) - 1] = '\0';
    return value;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The value of key in section Language as the file's own bytes, without the
// profile functions: what the program reads must be exactly this.
bool RawValue(const std::string& file, const char* key, std::string& value) {
    bool inSection = false;
    size_t start = 0;
    while (start < file.size()) {
        size_t end = file.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            end = file.size();
        }
        std::string line = file.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line[0] == '[') {
            inSection = _stricmp(line.c_str(), "[Language]") == 0;
        } else if (inSection && line.size() > std::strlen(key) && line[std::strlen(key)] == '=' &&
                   _strnicmp(line.c_str(), key, std::strlen(key)) == 0) {
            value = line.substr(std::strlen(key) + 1);
            return true;
        }
    }
    return false;
}

// Splits a text into characters of the code page: one byte, or a lead byte
// with its trail byte.
std::vector<std::string> Characters(const std::string& text, UINT codePage) {
    std::vector<std::string> characters;
    for (size_t i = 0; i < text.size();) {
        size_t length =
            IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[i])) && i + 1 < text.size() ? 2 : 1;
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

// Advance on the 104-pixel panel with the built-in fonts: 8 pixels for a
// single-byte character, 12 for a double-byte one.
int PanelWidth(const std::string& text, UINT codePage) {
    int width = 0;
    for (const std::string& character : Characters(text, codePage)) {
        width += character.size() == 2 ? 12 : 8;
    }
    return width;
}

bool HasDoubleByteCharacter(const std::string& text, UINT codePage) {
    for (const std::string& character : Characters(text, codePage)) {
        if (character.size() == 2) {
            return true;
        }
    }
    return false;
}

bool DecodesStrictly(const std::string& bytes, UINT codePage) {
    return bytes.empty() || MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                                static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

// A panel line is one line of printable text: a line break or a control
// character would be drawn as a glyph of its own.
bool IsOnePrintableLine(const std::string& text, UINT codePage) {
    for (const std::string& character : Characters(text, codePage)) {
        unsigned char first = static_cast<unsigned char>(character[0]);
        if (character.size() == 1 && (first < 0x20 || first == 0x7F || first == '\\')) {
            return false;
        }
    }
    return true;
}

// Values are shown as they are, with "%%" for "%"; any other '%' sequence
// looks like a format and has no meaning here.
bool UsesOnlyDoublePercent(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            if (i + 1 >= text.size() || text[i + 1] != '%') {
                return false;
            }
            ++i;
        }
    }
    return true;
}

class LanguageFileTest : public ::testing::TestWithParam<LanguageFile> {
protected:
    std::string Path() const { return PathOf(GetParam().name); }
    UINT CodePage() const { return GetParam().codePage; }
};

TEST_P(LanguageFileTest, EveryRequiredKeyHasATextThatIsNotCut) {
    ASSERT_EQ(GetFileAttributesA(Path().c_str()) == INVALID_FILE_ATTRIBUTES, false)
        << "missing language file " << Path();
    const std::string file = ReadFileBytes(Path());
    for (const RequiredKey& key : kRequiredKeys) {
        std::string value = ReadValue(Path(), key.name);
        EXPECT_FALSE(value.empty()) << key.name << " is missing or empty in " << GetParam().name;
        EXPECT_LT(value.size(), kLookupBytes - 1)
            << key.name << " in " << GetParam().name << " reaches the " << kLookupBytes - 1
            << "-byte lookup limit and is cut";
        std::string raw;
        if (RawValue(file, key.name, raw)) {
            EXPECT_EQ(value, raw) << key.name << " in " << GetParam().name
                                  << ": the profile functions did not return the file's bytes "
                                     "(process code page "
                                  << GetACP() << ")";
        }
    }
}

TEST_P(LanguageFileTest, PanelLinesFitTheirPanel) {
    for (const RequiredKey& key : kRequiredKeys) {
        if (key.use == Use::Window) {
            continue;
        }
        std::string value = ReadValue(Path(), key.name);
        EXPECT_TRUE(IsOnePrintableLine(value, CodePage()))
            << key.name << " in " << GetParam().name
            << " holds a line break, backslash or control character: \"" << value << "\"";
        if (key.use == Use::Panel128 || key.use == Use::PanelBoth) {
            EXPECT_FALSE(HasDoubleByteCharacter(value, CodePage()))
                << key.name << " in " << GetParam().name
                << " holds double-byte characters, which the 128-pixel panel does not draw: \""
                << value << "\"";
            EXPECT_LE(value.size(), 16u)
                << key.name << " in " << GetParam().name
                << " is longer than the 128-pixel panel: \"" << value << "\"";
        }
        if (key.use != Use::Panel128) {
            EXPECT_LE(PanelWidth(value, CodePage()), 104)
                << key.name << " in " << GetParam().name << " is wider than the 104-pixel panel: \""
                << value << "\"";
        }
    }
}

TEST_P(LanguageFileTest, FileDecodesInItsCodePage) {
    const std::string file = ReadFileBytes(Path());
    ASSERT_FALSE(file.empty()) << "cannot read " << Path();
    EXPECT_FALSE(file.size() >= 3 && file.compare(0, 3, "\xEF\xBB\xBF") == 0)
        << GetParam().name << " starts with a UTF-8 byte order mark";
    EXPECT_TRUE(DecodesStrictly(file, CodePage()))
        << GetParam().name << " holds a byte sequence that is invalid in code page " << CodePage();
}

// The lookup turns backslash-n into a line break byte by byte, so a
// double-byte character whose trail byte is a backslash would break a text.
TEST_P(LanguageFileTest, NoDoubleByteCharacterEndsInABackslash) {
    for (const std::string& character : Characters(ReadFileBytes(Path()), CodePage())) {
        EXPECT_FALSE(character.size() == 2 && character[1] == '\\')
            << GetParam().name << " holds the double-byte character " << std::hex
            << (static_cast<unsigned char>(character[0]) << 8 | 0x5C) << " (trail byte 5Ch)";
    }
}

TEST_P(LanguageFileTest, TextsHoldNoFormatSequences) {
    for (const RequiredKey& key : kRequiredKeys) {
        std::string value = ReadValue(Path(), key.name);
        EXPECT_TRUE(UsesOnlyDoublePercent(value))
            << key.name << " in " << GetParam().name << " holds a '%' sequence other than %%: \""
            << value << "\"";
    }
}

TEST_P(LanguageFileTest, HoldsNoKeyTheProgramDoesNotRead) {
    std::set<std::string> required;
    for (const RequiredKey& key : kRequiredKeys) {
        required.insert(key.name);
    }
    std::vector<char> names(32768, '\0');
    DWORD length = GetPrivateProfileStringA(kSection, nullptr, "", names.data(),
                                            static_cast<DWORD>(names.size()), Path().c_str());
    ASSERT_GT(length, 0u) << "no keys in section " << kSection << " of " << GetParam().name;
    for (const char* name = names.data(); *name; name += std::strlen(name) + 1) {
        EXPECT_EQ(required.count(name), 1u)
            << GetParam().name << " holds key " << name << ", which the program never reads";
    }
}

// The keys the program's code looks up, as it names them, each with a text.
TEST_P(LanguageFileTest, HoldsEveryKeyTheProgramLooksUp) {
    for (const char* key : text_key::kAll) {
        EXPECT_FALSE(ReadValue(Path(), key).empty())
            << GetParam().name << " lacks key " << key << ", which the program looks up";
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedFiles, LanguageFileTest, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<LanguageFile>& info) {
                             return std::string(info.param.name).substr(3, 3);
                         });

// Each key the program looks up is held to the checks of where it is shown.
TEST(LanguageFiles, TheKeysCheckedHereAreTheKeysTheProgramLooksUp) {
    std::set<std::string> checked;
    for (const RequiredKey& key : kRequiredKeys) {
        checked.insert(key.name);
    }
    std::set<std::string> lookedUp(std::begin(text_key::kAll), std::end(text_key::kAll));
    for (const std::string& key : lookedUp) {
        EXPECT_EQ(checked.count(key), 1u) << key << " is looked up but has no place in this test";
    }
    for (const std::string& key : checked) {
        EXPECT_EQ(lookedUp.count(key), 1u) << key << " is checked here but looked up nowhere";
    }
}

// A second start looks for the running window by the title of its own
// language file, so instances in different languages must share one title;
// the setup helper finds them by the same title.
TEST(LanguageFiles, MainTitleIsTheSameInEveryLanguage) {
    for (const LanguageFile& file : kFiles) {
        EXPECT_EQ(ReadValue(PathOf(file.name), "Maintitle"), kMainTitle) << file.name;
    }
    EXPECT_STREQ(kSettingsWindowTitle, kMainTitle);
}

// The encoding check above must be able to fail on this system.
TEST(LanguageFiles, StrictDecodingRejectsBrokenDoubleByteSequences) {
    const char* const broken[] = {"\xB0", "\xB0\x0D", "ab\xFF"};
    for (const char* bytes : broken) {
        EXPECT_FALSE(DecodesStrictly(bytes, 936)) << "accepted broken bytes " << bytes;
    }
    EXPECT_TRUE(DecodesStrictly("\xB0\xA1", 936));
}

}  // namespace
