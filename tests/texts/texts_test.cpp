// Language texts and coded messages, against real profile files under Wine.

#include <gtest/gtest.h>
#include <shlobj.h>

#include <fstream>
#include <string>
#include <thread>

#include "texts/coded_message.h"
#include "texts/language.h"

namespace {

// One file per process: CTest runs these tests side by side.
std::string TempFile(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + std::to_string(GetCurrentProcessId()) + "." + name;
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string ExeFolder() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.rfind('\\') + 1);
}

std::string ProductFolder() {
    char path[MAX_PATH];
    SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, path);
    return std::string(path) + "\\Orlentex\\Tavrin";
}

class TextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = TempFile("texts_test_lang.ini");
        WriteFile(file_,
                  "[Language]\r\n"
                  "TwoLines=first\\nsecond\r\n"
                  "Percent=100%% sure\r\n"
                  "Conversions=%s and %d stay\r\n"
                  "Escaped=%%s is literal\r\n"
                  "Empty=\r\n"
                  "Long=" +
                      std::string(300, 'x') + "\r\n");
        strcpy(Language().languageFile, file_.c_str());
        Codes() = CodeState{};
    }
    void TearDown() override { DeleteFileA(file_.c_str()); }
    std::string file_;
};

TEST_F(TextsTest, LookupExpandsLineBreaksAndDoublePercentOnly) {
    const struct {
        const char* key;
        std::string expected;
    } cases[] = {
        {"TwoLines", "first\nsecond"},     {"Percent", "100% sure"},
        {"Conversions", "%s and %d stay"}, {"Escaped", "%s is literal"},
        {"Long", std::string(259, 'x')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LangText(c.key), c.expected) << c.key;
    }
    EXPECT_STREQ(Codes().detailCode, "0000") << "a found key leaves the detail code alone";
}

// The caller that needs a text reports it missing; the lookup only answers.
TEST_F(TextsTest, MissingOrEmptyKeyGivesEmptyTextAndLeavesTheCodes) {
    for (const char* key : {"NoSuchKey", "Empty"}) {
        SetMainCode("1234");
        SetDetailCode("5678");
        EXPECT_EQ(LangText(key), "") << key;
        EXPECT_EQ(LanguageTexts().Get(key), "") << key;
        EXPECT_STREQ(Codes().mainCode, "1234") << key;
        EXPECT_STREQ(Codes().detailCode, "5678") << key << ": a lookup must not set a code";
    }
}

TEST_F(TextsTest, TextsLookedUpAtOnceAreThoseLookedUpOneByOne) {
    const LanguageTexts texts;
    for (const char* key :
         {"TwoLines", "Percent", "Conversions", "Escaped", "Empty", "Long", "Missing"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(LangText(key), texts.Get(key));
    }
}

TEST_F(TextsTest, ProductNameComesFromTheSystemLanguageFile) {
    std::string system = TempFile("texts_test_system.ini");
    WriteFile(system, "[Language]\r\nUUProductName=Tavrin User Utility\r\n");
    strcpy(Language().systemLanguageFile, system.c_str());
    EXPECT_EQ(ProductNameText(), "Tavrin User Utility");
    DeleteFileA(system.c_str());
    EXPECT_EQ(ProductNameText(), "");
    EXPECT_STREQ(Codes().detailCode, "0000") << "the caller reports a missing name";
}

TEST(LanguageFile, OnlySimplifiedChineseInItsCodePageChoosesTheChineseFile) {
    const struct {
        LANGID language;
        UINT codePage;
        const char* file;
    } cases[] = {
        {0x0804, 936, "ResCHS.ini"},    // Chinese (PRC) on a Chinese system
        {0x0804, 1252, "ResENG.ini"},   // Chinese regional settings on an English system
        {0x0804, 65001, "ResENG.ini"},  // the system-wide UTF-8 option
        {0x0804, 950, "ResENG.ini"},    // on a Traditional Chinese system
        {0x0804, 932, "ResENG.ini"},    // on a Japanese system
        {0x1004, 936, "ResENG.ini"},    // Chinese (Singapore)
        {0x0404, 936, "ResENG.ini"},    // Chinese (Taiwan)
        {0x0404, 950, "ResENG.ini"},   {0x0C04, 936, "ResENG.ini"},  // Chinese (Hong Kong)
        {0x0411, 932, "ResENG.ini"},                                 // Japanese
        {0x0412, 949, "ResENG.ini"},                                 // Korean
        {0x0409, 1252, "ResENG.ini"},                                // English (US)
        {0x0409, 936, "ResENG.ini"},  // English user on a Chinese system
        {0x0809, 936, "ResENG.ini"},  // English (UK): sublanguage 2 but not Chinese
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(LanguageFileName(c.language, c.codePage), c.file)
            << std::hex << c.language << std::dec << " in code page " << c.codePage;
    }
}

// Shows a coded message on another thread and returns what the box said.
struct ShownBox {
    std::string title;
    std::string text;
    int result = 0;
};

ShownBox ShowAndRead(const char* title, const char* text) {
    ShownBox shown;
    std::thread box(
        [&] { shown.result = ShowCodedMessage(title, text, MB_OK | MB_ICONINFORMATION); });
    HWND window = nullptr;
    for (int i = 0; i < 500 && !window; ++i) {
        Sleep(10);
        window = FindWindowA("#32770", title);
    }
    if (window) {
        char buffer[1024] = "";
        GetDlgItemTextA(window, 0xFFFF, buffer, sizeof(buffer));
        shown.text = buffer;
        GetWindowTextA(window, buffer, sizeof(buffer));
        shown.title = buffer;
        PostMessageA(window, WM_COMMAND, IDOK, 0);
    }
    box.join();
    return shown;
}

TEST_F(TextsTest, CodedMessageEndsWithBothCodesAndSuppressesTheNextOne) {
    SetMainCode("0003");
    SetDetailCode("00011");
    ShownBox shown = ShowAndRead("Coded title", "Something failed.");
    EXPECT_EQ(shown.title, "Coded title");
    EXPECT_EQ(shown.text, "Something failed.\n\n(Code:000300011)");
    EXPECT_EQ(shown.result, IDOK);
    EXPECT_TRUE(Codes().messageShown) << "the flag stays set after the box closes";
    EXPECT_EQ(ShowCodedMessage("Second", "suppressed", MB_OK), 255);
    ClearMessageShown();
    EXPECT_EQ(ShowAndRead("Third", "shown again").text, "shown again\n\n(Code:000300011)");
}

// A box in the user's language whose own text is missing says so with detail
// 0006; one that has its texts keeps the detail of the failed step. The box
// is suppressed, as a second box is, so the codes it would show stay behind.
TEST_F(TextsTest, AnErrorBoxLackingItsOwnTextShowsDetail0006) {
    const struct {
        const char* file;
        const char* detail;
    } cases[] = {
        {"[Language]\r\nErrortitle=Error\r\nFailed=It failed.\r\n", "1234"},
        {"[Language]\r\nErrortitle=Error\r\n", "0006"},
        {"[Language]\r\nFailed=It failed.\r\n", "0006"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string file = TempFile(("texts_test_box" + std::to_string(index++) + ".ini").c_str());
        WriteFile(file, c.file);
        strcpy(Language().languageFile, file.c_str());
        SetDetailCode("1234");
        Codes().messageShown = TRUE;
        EXPECT_EQ(255, ShowErrorText("Failed", " (more)"));
        EXPECT_STREQ(c.detail, Codes().detailCode);
        DeleteFileA(file.c_str());
    }
}

class InitLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        languageFile_ = ExeFolder() + "ResENG.ini";
        WriteFile(languageFile_, "[Language]\r\nMaintitle=Tavrin Panel\r\n");
        SHCreateDirectoryExA(nullptr, (ProductFolder() + "\\Help").c_str(), nullptr);
        Codes() = CodeState{};
    }
    void TearDown() override {
        DeleteFileA(languageFile_.c_str());
        DeleteFileA((ProductFolder() + "\\Help\\Tavrin-c.pdf").c_str());
        DeleteFileA((ExeFolder() + "Help\\Tavrin-c.pdf").c_str());
        RemoveDirectoryA((ExeFolder() + "Help").c_str());
    }
    std::string languageFile_;
};

TEST_F(InitLanguageTest, HelpPathFallsBackToTheProductFolder) {
    ASSERT_TRUE(InitLanguage());
    EXPECT_EQ(Language().helpFile, ProductFolder() + "\\Tavrin-c.pdf");
    EXPECT_EQ(std::string(Language().languageFile), languageFile_);

    WriteFile(ProductFolder() + "\\Help\\Tavrin-c.pdf", "%PDF-1.4\n");
    ASSERT_TRUE(InitLanguage());
    EXPECT_EQ(Language().helpFile, ProductFolder() + "\\Help\\Tavrin-c.pdf");
}

// The test runs from the build's folder, as a program installed outside
// Program Files does: the document beside it wins over the one the default
// installation folder still holds.
TEST_F(InitLanguageTest, HelpBesideTheProgramComesFirst) {
    WriteFile(ProductFolder() + "\\Help\\Tavrin-c.pdf", "%PDF-1.4\n");
    ASSERT_TRUE(CreateDirectoryA((ExeFolder() + "Help").c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    WriteFile(ExeFolder() + "Help\\Tavrin-c.pdf", "%PDF-1.4\n");
    ASSERT_TRUE(InitLanguage());
    EXPECT_EQ(Language().helpFile, ExeFolder() + "Help\\Tavrin-c.pdf");
}

TEST_F(InitLanguageTest, MissingLanguageFileFailsWithDetail0005) {
    DeleteFileA(languageFile_.c_str());
    EXPECT_FALSE(InitLanguage());
    EXPECT_STREQ(Codes().detailCode, "0005");
}

}  // namespace
