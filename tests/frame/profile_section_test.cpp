// A section read at once must answer every key exactly as the profile
// functions answer it key by key: the job table and the panel messages rely
// on that to read their files with a few calls instead of hundreds.

#include "frame/profile_section.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/scratch_folder.h"

namespace {

struct FileCase {
    const char* what;
    std::string content;
};

// Files with the awkward corners of the INI format, each with the keys that
// are asked for in section "S".
const FileCase kFiles[] = {
    {"plain", "[S]\r\nA=1\r\nB=text\r\nC=\r\n"},
    {"blanks around keys and values", "[S]\r\n  A  =  spaced value  \r\n\tB\t=\t2\r\n"},
    {"quotes",
     "[S]\r\nA=\"quoted\"\r\nB='single'\r\nC=\"open\r\nD=\"\r\nE=\"\"\r\n"
     "F=\"mixed'\r\nG=\" 1 \"\r\nH=\"1\"\r\n"},
    {"first of equal keys, any case", "[S]\r\nA=first\r\na=second\r\nB\r\nB=after bare\r\n"},
    {"comments and empty lines", "; comment\r\n[S]\r\n;A=commented\r\n\r\nA=real\r\n"},
    {"a second section of the same name", "[S]\r\nA=one\r\n[T]\r\nA=other\r\n[s]\r\nB=two\r\n"},
    {"keys before any section and in others", "A=outside\r\n[T]\r\nB=t\r\n[S]\r\nC=s\r\n"},
    {"numbers",
     "[S]\r\nA=01\r\nB= 1\r\nC=+1\r\nD=1x\r\nE=-1\r\nF=0x1\r\nG=abc\r\nH=3\r\n"
     "I=99999999999\r\n"},
    {"long values", "[S]\r\nA=" + std::string(600, 'n') + "\r\nB=" + std::string(510, 'm') +
                        "\r\nC=" + std::string(509, 'k') + "\r\nD=" + std::string(259, 'd') +
                        "\r\nE=" + std::string(258, 'e') + "\r\nF=\"" + std::string(300, 'f') +
                        "\"\r\n"},
    {"no section", "[T]\r\nA=1\r\n"},
    {"unix line ends", "[S]\nA=1\nB=b\n"},
};

const char* const kKeys[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "Z", "a", "b"};

TEST(ProfileSectionTest, AnswersEveryKeyAsTheProfileFunctionsDo) {
    ScratchFolder folder;
    for (const FileCase& file : kFiles) {
        SCOPED_TRACE(file.what);
        std::string path = folder.Write("case.ini", file.content);
        ProfileSection section("S", path.c_str());
        for (const char* key : kKeys) {
            SCOPED_TRACE(std::string("key ") + key);
            // The job file's buffer and the language file's.
            for (DWORD bytes : {512u, 260u}) {
                std::string expected(bytes, '\0');
                GetPrivateProfileStringA("S", key, "", &expected[0], bytes, path.c_str());
                expected.resize(expected.find('\0'));
                EXPECT_EQ(expected, section.String(key, bytes)) << bytes << "-byte buffer";
            }
            for (int defaultValue : {0, 3, -7}) {
                EXPECT_EQ(GetPrivateProfileIntA("S", key, defaultValue, path.c_str()),
                          section.Int(key, defaultValue));
            }
        }
    }
}

TEST(ProfileSectionTest, AMissingFileGivesTheDefaults) {
    ScratchFolder folder;
    ProfileSection section("S", folder.File("missing.ini").c_str());
    EXPECT_EQ("", section.String("A", 512));
    EXPECT_EQ(3u, section.Int("A", 3));
}

}  // namespace
