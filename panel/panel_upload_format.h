#pragma once
// What the panel upload puts on the wire besides its CDBs (device/cdb.h):
// the order in which panel images are packed for each image format, how a
// part of the upload is cut, the job map, the button-mode flag and the text
// page of the text panels. Header-only; the emulator keeps its own reading
// of the wire, so these tables are checked against it by the tests, not
// shared with it.

#include <array>
#include <cstddef>
#include <cstdint>

#include "device/cdb.h"
#include "panel/panel_image.h"

namespace upload {

// Image format A: whole 256-byte images.
constexpr size_t kFormatABytesPerImage = kPanelImageBytes;
// Image format B: the first 13 bytes of each of the first 13 rows.
constexpr size_t kFormatBRowBytes = 13;
constexpr size_t kFormatBRows = 13;
constexpr size_t kFormatBBytesPerImage = kFormatBRowBytes * kFormatBRows;
static_assert(kFormatBBytesPerImage == 169, "a packed 104 x 13 image is 169 bytes");

constexpr size_t kFormatAImages = 130;
constexpr size_t kFormatBImages = 269;        // model types 13 and 14
constexpr size_t kFormatBDogEarImages = 273;  // model type 20: the dog-ear images too
constexpr size_t kMaxImageUploadBytes = kFormatBDogEarImages * kFormatBBytesPerImage;
static_assert(kMaxImageUploadBytes == 46137, "the largest upload is format B with dog-ears");

constexpr int kMaxParts = 3;

// One image format: which images, in which order, how each is packed and
// how the packed bytes are cut into numbered parts (a length of 0 ends).
struct ImageFormat {
    const uint16_t* order;
    size_t imageCount;
    size_t bytesPerImage;
    uint32_t partBytes[kMaxParts];
};

// A packing order: the store's image numbers in the order they are sent.
template <size_t N>
using PackingOrder = std::array<uint16_t, N>;

namespace detail {

template <size_t N>
struct OrderBuilder {
    PackingOrder<N> order{};
    size_t size = 0;
    constexpr void Run(int first, int last) {
        for (int image = first; image <= last; ++image) {
            order[size++] = static_cast<uint16_t>(image);
        }
    }
};

// Format A: images 0-9, 16-21, 31, 39, 40; each group's line images (the
// group, then its ten jobs); image 43.
constexpr PackingOrder<kFormatAImages> MakeFormatAOrder() {
    OrderBuilder<kFormatAImages> b;
    b.Run(0, 9);
    b.Run(16, 21);
    b.Run(31, 31);
    b.Run(39, 40);
    for (int g = 0; g < 10; ++g) {
        b.Run(JobLineImage(g, 0), JobLineImage(g, 10));
    }
    b.Run(43, 43);
    return b.order;
}

// Format B: images 0-42; for each group and line, the label before its
// text; images 44-49; with dog-ears images 50-53.
template <size_t N>
constexpr PackingOrder<N> MakeFormatBOrder(bool dogEars) {
    OrderBuilder<N> b;
    b.Run(0, 42);
    for (int g = 0; g < 10; ++g) {
        for (int k = 0; k <= 10; ++k) {
            b.Run(JobLabelImage(g, k), JobLabelImage(g, k));
            b.Run(JobLineImage(g, k), JobLineImage(g, k));
        }
    }
    b.Run(44, 49);
    if (dogEars) {
        b.Run(kDogEarImages, kDogEarImages + 3);
    }
    return b.order;
}

}  // namespace detail

inline constexpr PackingOrder<kFormatAImages> kFormatAOrder = detail::MakeFormatAOrder();
inline constexpr PackingOrder<kFormatBImages> kFormatBOrder =
    detail::MakeFormatBOrder<kFormatBImages>(false);
inline constexpr PackingOrder<kFormatBDogEarImages> kFormatBDogEarOrder =
    detail::MakeFormatBOrder<kFormatBDogEarImages>(true);

static_assert(kFormatAOrder[18] == 40 && kFormatAOrder[19] == JobLineImage(0, 0) &&
                  kFormatAOrder[129] == kStripUFDigitsImage,
              "format A: 19 message images, the job lines, the digit strip");
static_assert(kFormatBOrder[43] == JobLabelImage(0, 0) && kFormatBOrder[44] == JobLineImage(0, 0) &&
                  kFormatBOrder[268] == 49,
              "format B: labels before their texts, the strips last");
static_assert(kFormatBDogEarOrder[272] == kDogEarImages + 3,
              "model type 20 ends with the dog-ears");

// Model type 11: three parts of 19, 55 and 56 images.
inline constexpr ImageFormat kFormatA = {
    kFormatAOrder.data(), kFormatAImages, kFormatABytesPerImage, {4864, 14080, 14336}};
// Model types 13 and 14: one part.
inline constexpr ImageFormat kFormatB = {
    kFormatBOrder.data(), kFormatBImages, kFormatBBytesPerImage, {45461, 0, 0}};
// Model type 20: three parts of 43, 110 and 120 images.
inline constexpr ImageFormat kFormatBDogEars = {
    kFormatBDogEarOrder.data(), kFormatBDogEarImages, kFormatBBytesPerImage, {7267, 18590, 20280}};

constexpr uint32_t TotalPartBytes(const ImageFormat& format) {
    return format.partBytes[0] + format.partBytes[1] + format.partBytes[2];
}
static_assert(TotalPartBytes(kFormatA) == kFormatAImages * kFormatABytesPerImage &&
                  4864 == 19 * kFormatABytesPerImage,
              "format A parts cover its images");
static_assert(TotalPartBytes(kFormatB) == kFormatBImages * kFormatBBytesPerImage,
              "format B is one part");
static_assert(TotalPartBytes(kFormatBDogEars) == kMaxImageUploadBytes &&
                  7267 == 43 * kFormatBBytesPerImage && 18590 == 110 * kFormatBBytesPerImage,
              "format B with dog-ears: parts of 43, 110 and 120 images");

// The extra block of model type 11: images 46, 47, 50, 51, whole.
inline constexpr uint16_t kExtraImageOrder[] = {46, 47, 50, 51};
static_assert(sizeof(kExtraImageOrder) / sizeof(kExtraImageOrder[0]) * kPanelImageBytes ==
                  cdb::kLcdExtraImagesBytes,
              "the extra block is four whole images");

// Job map: one big-endian word per group, group 1 first. Bit i is job i + 1,
// bit 15 says the group has a job.
constexpr size_t kJobMapGroupBytes = 2;
constexpr int kJobMapAnyJobBit = 15;
static_assert(10 * kJobMapGroupBytes == cdb::kJobMapBytes, "one word per group");
using JobMap = std::array<uint8_t, cdb::kJobMapBytes>;

inline void SetJobMapBit(JobMap& map, int group, int bit) {
    uint8_t* word = &map[kJobMapGroupBytes * group];
    if (bit >= 8) {
        word[0] |= static_cast<uint8_t>(1u << (bit - 8));
    } else {
        word[1] |= static_cast<uint8_t>(1u << bit);
    }
}

// Button-mode flag: byte 0 is 0 for touch-free, 1 for any other mode.
using ButtonModeFlag = std::array<uint8_t, cdb::kButtonModeBytes>;
constexpr size_t kButtonModeFlagAt = 0;

// Text page: the language code, three zero bytes, then per group its text
// and its ten job texts, each a 64-byte field of at most 32 UTF-16LE code
// units, zero-filled, with no terminator when full.
constexpr size_t kTextPageLanguageAt = 0;
constexpr size_t kTextPageGroupsAt = 4;
constexpr size_t kTextFieldBytes = 64;
constexpr size_t kTextFieldUnits = kTextFieldBytes / 2;
constexpr size_t kTextPageGroupBytes = 11 * kTextFieldBytes;

constexpr size_t TextPageGroupAt(int group) {
    return kTextPageGroupsAt + kTextPageGroupBytes * group;
}
// job 0 to 9 of group 0 to 9
constexpr size_t TextPageJobAt(int group, int job) {
    return TextPageGroupAt(group) + kTextFieldBytes * (job + 1);
}
static_assert(kTextPageGroupBytes == 704 &&
                  TextPageJobAt(9, 9) + kTextFieldBytes == cdb::kLcdTextPageBytes,
              "ten groups of 704 bytes end the page");
using TextPage = std::array<uint8_t, cdb::kLcdTextPageBytes>;

}  // namespace upload
