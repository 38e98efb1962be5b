#pragma once
// Panel images: one line of text as a monochrome picture, and the store of
// every image the panel gets. The upload packs images straight from here.

#include <cstdint>

// One image: 1 bit per pixel, 16 bytes per row, top row first, the most
// significant bit leftmost, a set bit is ink. Pixel (x, y) is bit 7 - x % 8
// of byte 16 * y + x / 8. A 104 x 13 panel uses the first 13 bytes of its
// first 13 rows; the rest stays 0.
constexpr int kPanelImageBytes = 256;
constexpr int kPanelRowBytes = 16;
constexpr int kPanelImageRows = kPanelImageBytes / kPanelRowBytes;

struct PanelImage {
    uint8_t bytes[kPanelImageBytes];
};
static_assert(sizeof(PanelImage) == 256, "a panel image is 256 bytes");

constexpr int PixelByteOffset(int x, int y) {
    return kPanelRowBytes * y + x / 8;
}
constexpr uint8_t PixelBit(int x) {
    return static_cast<uint8_t>(0x80 >> (x % 8));
}
inline bool IsInk(const PanelImage& image, int x, int y) {
    return (image.bytes[PixelByteOffset(x, y)] & PixelBit(x)) != 0;
}

// The store's regions. The message images take their texts from the message
// catalogue's slots (the renderer knows which slot goes where); the job list
// holds 10 groups of 22 images.
constexpr int kPanelImageCount = 274;
constexpr int kNoticeImages = 0;     // 0 to 15: reference plates, rollers, ionizer
constexpr int kErrorImages = 16;     // 16 to 30: jam, stuck paper, double feed, door, system
constexpr int kScanningImages = 31;  // 31 to 34
constexpr int kCleaningImages = 35;  // 35 to 38
constexpr int kGroupPatternImage = 39;
constexpr int kUUImages = 40;            // 40 to 42
constexpr int kStripUFDigitsImage = 43;  // "UF0123456789"
constexpr int kStripUFGJImage = 44;      // "UFGJ"
constexpr int kStripDigitsImage = 45;    // "0123456789"
constexpr int kDFSImages = 46;           // 46 to 49
constexpr int kDogEarImages = 50;        // 50 to 53; 52 and 53 stay blank
constexpr int kJobListImages = 54;       // 54 to 273
constexpr int kImagesPerGroup = 22;
constexpr int kJobListImageCount = 220;

// Group g (0 to 9): line k (0 the group, 1 to 10 its jobs) and its label.
constexpr int kJobListGroups = 10;
constexpr int kJobListLinesPerGroup = 11;
constexpr int JobLineImage(int group, int line) {
    return kJobListImages + kImagesPerGroup * group + line;
}
constexpr int JobLabelImage(int group, int line) {
    return kJobListImages + kImagesPerGroup * group + 11 + line;
}
static_assert(JobLabelImage(9, 10) == kPanelImageCount - 1, "the job list ends the store");

struct PanelImageStore {
    PanelImage images[kPanelImageCount];
};
static_assert(sizeof(PanelImageStore) == 274 * 256, "the store is 274 images back to back");
