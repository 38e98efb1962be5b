// The program icon has an image drawn for every size Windows asks for at the
// usual display scales, in the icon file and in the built program.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

namespace {

const std::set<int> kSizes = {16, 20, 24, 32, 40, 48, 64, 256};

TEST(ProgramIcon, TheIconFileHoldsEverySize) {
    std::ifstream file(TAVRIN_WIN_SOURCE_DIR "\\res\\tavrin.ico", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 6u);
    // ICONDIR: reserved 0, type 1, count; then 16-byte entries whose width
    // and height bytes give 0 for 256.
    ASSERT_EQ(bytes[2], 1);
    int count = bytes[4] | bytes[5] << 8;
    ASSERT_GE(bytes.size(), 6u + 16u * count);
    std::set<int> sizes;
    for (int i = 0; i < count; ++i) {
        const uint8_t* entry = &bytes[6 + 16 * i];
        int width = entry[0] ? entry[0] : 256;
        int height = entry[1] ? entry[1] : 256;
        EXPECT_EQ(width, height);
        sizes.insert(width);
        uint32_t length = entry[8] | entry[9] << 8 | entry[10] << 16 | uint32_t(entry[11]) << 24;
        uint32_t offset = entry[12] | entry[13] << 8 | entry[14] << 16 | uint32_t(entry[15]) << 24;
        EXPECT_LE(uint64_t(offset) + length, bytes.size()) << "image " << width;
    }
    EXPECT_EQ(sizes, kSizes);
}

// The size the system picks from the program's icon resource for a slot is
// the slot's own.
TEST(ProgramIcon, TheProgramOffersAnImageOfEachSize) {
    HMODULE program = LoadLibraryExA(TAVRIN_WIN_BINARY_DIR "\\bin\\Tavrin.exe", nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_TRUE(program) << "Tavrin.exe is not built";
    HRSRC group = FindResourceA(program, MAKEINTRESOURCEA(128), RT_GROUP_ICON);
    ASSERT_TRUE(group);
    auto* directory = static_cast<BYTE*>(LockResource(LoadResource(program, group)));
    ASSERT_TRUE(directory);
    for (int size : kSizes) {
        int id = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
        HRSRC image = FindResourceA(program, MAKEINTRESOURCEA(id), RT_ICON);
        ASSERT_TRUE(image) << size;
        const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(program, image)));
        int width;
        if (data[0] == 0x89 && data[1] == 'P') {
            width = data[16] << 24 | data[17] << 16 | data[18] << 8 | data[19];  // PNG IHDR
        } else {
            width = reinterpret_cast<const BITMAPINFOHEADER*>(data)->biWidth;
        }
        EXPECT_EQ(width, size);
    }
    FreeLibrary(program);
}

}  // namespace
