#include "tools/panelview/received.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "models/model_types.h"
#include "panel/panel_upload_format.h"
#include "tools/panelview/sheet.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kCaptionWidth = 150;
constexpr int kCellWidth = kCaptionWidth + kBoxWidth + 30;
constexpr int kSheetWidth = 2 * kMargin + 3 * kCellWidth;

bool ReadFile(const std::string& path, Bytes* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::string Hex(const Bytes& bytes) {
    std::string text;
    for (uint8_t byte : bytes) {
        char part[4];
        snprintf(part, sizeof(part), "%02X ", byte);
        text += part;
    }
    return text.empty() ? "(not received)" : text;
}

// The formats told apart by the size of the upload.
struct ReceivedFormat {
    const upload::ImageFormat* format;
    const char* name;
    int panelWidth;
    int cellHeight;
};

const ReceivedFormat* FormatOfSize(size_t size) {
    static const ReceivedFormat kFormats[] = {
        {&upload::kFormatA, "format A (model type 11), 128 x 16", kWidePanelWidth, kWidePanelRows},
        {&upload::kFormatB, "format B (model types 13, 14), 104 x 13", kSmallPanelWidth,
         kSmallPanelRows},
        {&upload::kFormatBDogEars, "format B with dog-ears (model type 20), 104 x 13",
         kSmallPanelWidth, kSmallPanelRows},
    };
    for (const ReceivedFormat& candidate : kFormats) {
        if (upload::TotalPartBytes(*candidate.format) == size) {
            return &candidate;
        }
    }
    return nullptr;
}

// The images back at their places in a store; `received` marks them.
void Unpack(const ReceivedFormat& format, const Bytes& images, PanelImageStore* store,
            std::vector<bool>* received) {
    const upload::ImageFormat& f = *format.format;
    for (size_t i = 0; i < f.imageCount; ++i) {
        PanelImage& image = store->images[f.order[i]];
        const uint8_t* packed = images.data() + i * f.bytesPerImage;
        if (f.bytesPerImage == kPanelImageBytes) {
            memcpy(image.bytes, packed, kPanelImageBytes);
        } else {
            for (size_t row = 0; row < upload::kFormatBRows; ++row) {
                memcpy(image.bytes + row * kPanelRowBytes, packed + row * upload::kFormatBRowBytes,
                       upload::kFormatBRowBytes);
            }
        }
        (*received)[f.order[i]] = true;
    }
}

bool JobPresent(const Bytes& jobMap, int group, int job) {
    if (jobMap.size() != cdb::kJobMapBytes) {
        return false;
    }
    int bit = job - 1;
    uint8_t byte = jobMap[2 * group + (bit >= 8 ? 0 : 1)];
    return (byte & (1u << (bit >= 8 ? bit - 8 : bit))) != 0;
}

std::string ButtonModeText(const Bytes& flag) {
    if (flag.size() != cdb::kButtonModeBytes) {
        return "(not received)";
    }
    return Hex(flag) + (flag[0] == 0 ? "- touch-free: placing paper starts a scan"
                                     : "- the button starts a scan (or the button is not used)");
}

class Page {
public:
    explicit Page(Sheet& sheet) : m_sheet(sheet) {}
    void Line(const std::string& text, SheetColour colour = kText, bool bold = false) {
        m_sheet.Text(kMargin, m_y, text, colour, bold);
        m_y += 20;
    }
    void Band(const std::string& heading) {
        m_y += 8;
        m_sheet.Fill(kMargin, m_y, m_sheet.width() - 2 * kMargin, 20, kBand);
        m_sheet.Text(kMargin + 6, m_y + 3, heading, kText, true);
        m_y += 28;
    }
    void Image(int column, const std::string& caption, const std::string& note,
               const PanelImage& image, int panelWidth, int cellHeight) {
        int x = kMargin + column * kCellWidth;
        m_sheet.Text(x, m_y + 6, caption, kText, true);
        m_sheet.Text(x, m_y + 24, note, kMutedText);
        m_sheet.Panel(x + kCaptionWidth, m_y, image, panelWidth, cellHeight, kScale);
    }
    void NextRow() { m_y += kRowHeight; }
    int y() const { return m_y; }

private:
    Sheet& m_sheet;
    int m_y = kMargin;
};

void DrawImages(Page& page, const ReceivedFormat& format, const PanelImageStore& store,
                const std::vector<bool>& received, const Bytes& jobMap) {
    page.Band("Message images received");
    int column = 0;
    for (int image = 0; image < kJobListImages; ++image) {
        if (!received[image]) {
            continue;
        }
        page.Image(column, "image " + std::to_string(image), "", store.images[image],
                   format.panelWidth, format.cellHeight);
        if (++column == 3) {
            column = 0;
            page.NextRow();
        }
    }
    if (column) {
        page.NextRow();
    }
    page.Band("Job list: each group and the jobs the job map lists");
    for (int g = 0; g < 10; ++g) {
        for (int line = 0; line <= 10; ++line) {
            bool listed = line > 0 && JobPresent(jobMap, g, line);
            if (line > 0 && !listed) {
                continue;
            }
            std::string caption =
                line == 0 ? "group " + std::to_string(g + 1) : "  job " + std::to_string(line);
            std::string note = line == 0 ? "" : "listed";
            int column = 0;
            if (received[JobLabelImage(g, line)]) {
                page.Image(column++, caption, note, store.images[JobLabelImage(g, line)],
                           format.panelWidth, format.cellHeight);
                caption = note = "";
            }
            page.Image(column, caption, note, store.images[JobLineImage(g, line)],
                       format.panelWidth, format.cellHeight);
            page.NextRow();
        }
    }
}

std::string Utf16Field(const Bytes& page, size_t at) {
    WCHAR text[upload::kTextFieldUnits + 1] = {};
    for (size_t i = 0; i < upload::kTextFieldUnits; ++i) {
        text[i] = static_cast<WCHAR>(page[at + 2 * i] | (page[at + 2 * i + 1] << 8));
    }
    char ansi[4 * upload::kTextFieldUnits + 1] = "";
    WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof(ansi), nullptr, nullptr);
    return ansi;
}

void DrawTextPage(Page& page, const Bytes& textPage, const Bytes& jobMap) {
    page.Band("Text page: language code " + std::to_string(textPage[upload::kTextPageLanguageAt]));
    for (int g = 0; g < 10; ++g) {
        page.Line("group " + std::to_string(g + 1) + ": " +
                      Utf16Field(textPage, upload::TextPageGroupAt(g)),
                  kText, true);
        for (int k = 0; k < 10; ++k) {
            std::string text = Utf16Field(textPage, upload::TextPageJobAt(g, k));
            if (!text.empty() || JobPresent(jobMap, g, k + 1)) {
                page.Line("    job " + std::to_string(k + 1) + ": " + text +
                          (JobPresent(jobMap, g, k + 1) ? "   (listed)" : ""));
            }
        }
    }
}

}  // namespace

int DrawReceived(const std::string& folder, const std::string& output) {
    Bytes images, extra, jobMap, buttonMode, textPage;
    ReadFile(folder + "\\images.bin", &images);
    ReadFile(folder + "\\extra.bin", &extra);
    ReadFile(folder + "\\jobmap.bin", &jobMap);
    ReadFile(folder + "\\buttonmode.bin", &buttonMode);
    ReadFile(folder + "\\textpage.bin", &textPage);
    const ReceivedFormat* format = images.empty() ? nullptr : FormatOfSize(images.size());
    if (!images.empty() && !format) {
        std::fprintf(stderr, "panelview: %u image bytes match no format\n",
                     static_cast<unsigned>(images.size()));
        return 1;
    }
    if (!textPage.empty() && textPage.size() != cdb::kLcdTextPageBytes) {
        std::fprintf(stderr, "panelview: the text page is not %u bytes\n", cdb::kLcdTextPageBytes);
        return 1;
    }

    Sheet sheet(kSheetWidth, 9000);
    if (!sheet.ok()) {
        std::fprintf(stderr, "panelview: no bitmap for the sheet\n");
        return 1;
    }
    Page page(sheet);
    page.Line("What the scanner received: " + folder, kText, true);
    page.Line(format             ? format->name
              : textPage.empty() ? "no images (job map and button mode only)"
                                 : "text panel",
              kMutedText);
    page.Line("Button-mode flag: " + ButtonModeText(buttonMode));
    page.Line("Job map: " + Hex(jobMap));

    auto store = std::make_unique<PanelImageStore>();
    std::vector<bool> received(kPanelImageCount, false);
    if (format) {
        Unpack(*format, images, store.get(), &received);
        // The extra block belongs to format A; a scanner keeps an old one.
        if (format->format == &upload::kFormatA && extra.size() == cdb::kLcdExtraImagesBytes) {
            for (size_t i = 0; i < std::size(upload::kExtraImageOrder); ++i) {
                memcpy(store->images[upload::kExtraImageOrder[i]].bytes,
                       extra.data() + i * kPanelImageBytes, kPanelImageBytes);
                received[upload::kExtraImageOrder[i]] = true;
            }
        }
        DrawImages(page, *format, *store, received, jobMap);
    }
    if (!textPage.empty()) {
        DrawTextPage(page, textPage, jobMap);
    }
    if (!WritePng(output, sheet.Snapshot(page.y() + kMargin))) {
        std::fprintf(stderr, "panelview: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
