// panelview: draws the panel image store with the program's own rendering
// code and writes it as a PNG contact sheet.
//
//   panelview store LANGUAGE_FILE MODEL_TYPE JOB_FILE OUTPUT.png
//       every image of the store for that model, messages from the language
//       file, the job list from the job file (standard mode)
//   panelview lines LINES_FILE OUTPUT.png
//       each line of a text file drawn as a job line of model types 20
//       (104 x 13, built-in glyphs) and 11 (128 x 16, system font)
//   panelview push LANGUAGE_FILE MODEL_TYPE JOB_FILE
//       draws the store as "store" does and uploads it to the first emulated
//       scanner as a scanner of that model type would get it
//   panelview received PANEL_FOLDER OUTPUT.png
//       what a scanner received, from the emulator's panel memory
//
// Texts are read in the process's ANSI code page and drawn for its user
// language: under Wine, start it with LC_ALL set.

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "texts/language.h"
#include "settings/job_table.h"
#include "models/model_types.h"
#include "panel/panel_messages.h"
#include "scanner/identify_model.h"
#include "panel/panel_renderer.h"
#include "panel/panel_upload.h"
#include "jobs/settings_push.h"
#include "tools/panelview/received.h"
#include "tools/panelview/sheet.h"

namespace {

// What this run draws with, and the images it draws, shows and uploads.
PanelDrawing& Drawing() {
    static PanelDrawing drawing;
    return drawing;
}

PanelImageStore& Images() {
    return Drawing().images;
}

// The job table this run draws and uploads.
JobsState& JobList() {
    static JobsState jobs;
    return jobs;
}

// Drawn for the user's language, as the program draws.
LANGID UserLanguage() {
    return GetUserDefaultLangID();
}

constexpr int kBandHeight = 26;
constexpr int kCaptionWidth = 124;
constexpr int kMessageCellWidth = kCaptionWidth + kBoxWidth + 40;
constexpr int kJobBlockWidth = kCaptionWidth + 2 * kBoxWidth + 12 + 40;
constexpr int kSheetWidth = 2 * kMargin + 2 * kJobBlockWidth;

std::string Format(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

std::string FileName(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Lays out the sheet top to bottom.
class Layout {
public:
    explicit Layout(Sheet& sheet) : m_sheet(sheet), m_y(kMargin) {}

    void Title(const std::string& line1, const std::string& line2) {
        m_sheet.Text(kMargin, m_y, line1, kText, true);
        m_sheet.Text(kMargin, m_y + 18, line2, kMutedText);
        m_y += 48;
    }
    void Band(const std::string& heading) {
        m_sheet.Fill(kMargin, m_y, m_sheet.width() - 2 * kMargin, kBandHeight - 6, kBand);
        m_sheet.Text(kMargin + 6, m_y + 3, heading, kText, true);
        m_y += kBandHeight;
    }
    int y() const { return m_y; }
    void Advance(int height) { m_y += height; }

private:
    Sheet& m_sheet;
    int m_y;
};

void Caption(Sheet& sheet, int x, int y, const std::string& line1, const std::string& line2) {
    sheet.Text(x, y + 6, line1, kText, true);
    sheet.Text(x, y + 24, line2, kMutedText);
}

struct MessageRegion {
    const char* name;
    int firstImage;
    int images;
    int firstSlot;  // -1: no slot of its own
};

// The 128-pixel panel has fewer notice, error and DFS lines than the 104-pixel
// ones; its other message images are not drawn and keep what they held.
bool IsDrawnForPanel(int image) {
    bool small = Drawing().renderer.panelWidth == kSmallPanelWidth;
    if (image >= kNoticeImages + (small ? 16 : 10) && image < kErrorImages) {
        return false;
    }
    if (image >= kErrorImages + (small ? 15 : 6) && image < kScanningImages) {
        return false;
    }
    if (image >= kDFSImages + (small ? 4 : 2) && image < kDogEarImages) {
        return false;
    }
    return image < kDogEarImages + 2;
}

void DrawMessages(Sheet& sheet, Layout& layout) {
    const MessageRegion regions[] = {
        {"Notices: reference plates, rollers, ionizer", kNoticeImages, 16, 0},
        {"Errors: jam, stuck paper, double feed, staple, cover, system", kErrorImages, 15, 16},
        {"Scanning", kScanningImages, 4, 31},
        {"Cleaning", kCleaningImages, 4, 35},
        {"Group number pattern", kGroupPatternImage, 1, 39},
        {"UU lines", kUUImages, 3, 40},
        {"Character strips", kStripUFDigitsImage, 3, 45},
        {"DFS lines", kDFSImages, 4, 48},
        {"Dog-ear lines (52 and 53 stay blank)", kDogEarImages, 4, 52},
    };
    const PanelRenderer& renderer = Drawing().renderer;
    for (const MessageRegion& region : regions) {
        layout.Band(Format("%s: images %d to %d", region.name, region.firstImage,
                           region.firstImage + region.images - 1));
        for (int i = 0; i < region.images; ++i) {
            int column = i % 3;
            if (i > 0 && column == 0) {
                layout.Advance(kRowHeight);
            }
            int x = kMargin + column * kMessageCellWidth;
            int image = region.firstImage + i;
            std::string slot = image < kDogEarImages + 2 ? Format("slot %d", region.firstSlot + i)
                                                         : std::string("no slot");
            Caption(sheet, x, layout.y(), Format("image %d", image),
                    IsDrawnForPanel(image) ? slot : slot + ", not drawn");
            sheet.Panel(x + kCaptionWidth, layout.y(), Images().images[image], renderer.panelWidth,
                        renderer.cellHeight, kScale);
        }
        layout.Advance(kRowHeight + 6);
    }
}

void DrawJobList(Sheet& sheet, Layout& layout) {
    const PanelRenderer& renderer = Drawing().renderer;
    const JobTable& table = JobList().table;
    for (int pair = 0; pair < kJobGroups / 2; ++pair) {
        int g0 = 2 * pair;
        layout.Band(Format("Job list: groups %d and %d, images %d to %d (label, then line)", g0 + 1,
                           g0 + 2, JobLineImage(g0, 0), JobLabelImage(g0 + 1, 10)));
        for (int line = 0; line <= kJobsPerGroup; ++line) {
            for (int side = 0; side < 2; ++side) {
                int g = g0 + side;
                int x = kMargin + side * kJobBlockWidth;
                std::string what =
                    line == 0
                        ? Format("group %d", g + 1)
                        : Format("job %d, %s", line,
                                 table.groups[g].jobState[line - 1] == kJobEnabled ? "on" : "off");
                Caption(sheet, x, layout.y(), what,
                        Format("images %d, %d", JobLabelImage(g, line), JobLineImage(g, line)));
                sheet.Panel(x + kCaptionWidth, layout.y(), Images().images[JobLabelImage(g, line)],
                            renderer.panelWidth, renderer.cellHeight, kScale);
                sheet.Panel(x + kCaptionWidth + kBoxWidth + 12, layout.y(),
                            Images().images[JobLineImage(g, line)], renderer.panelWidth,
                            renderer.cellHeight, kScale);
            }
            layout.Advance(kRowHeight);
        }
        layout.Advance(6);
    }
}

std::string Environment(ModelType model) {
    const PanelRenderer& renderer = Drawing().renderer;
    return Format("model type %d, panel class %d, %d x %d pixels; code page %u, user language %04X",
                  model, static_cast<int>(PanelClassOf(model)), renderer.panelWidth,
                  renderer.cellHeight, GetACP(), UserLanguage());
}

bool Save(const Sheet& sheet, const Layout& layout, const std::string& output) {
    if (!WritePng(output, sheet.Snapshot(layout.y() + kMargin))) {
        std::fprintf(stderr, "panelview: cannot write %s\n", output.c_str());
        return false;
    }
    return true;
}

// Draws the messages and the job list for a model; 0 on success.
int DrawForModel(const std::string& languageFile, ModelType model, const std::string& jobFile) {
    PathBuffer jobPath = "";
    if (!PathCopy(Language().languageFile, languageFile.c_str()) ||
        !PathCopy(jobPath, jobFile.c_str())) {
        std::fprintf(stderr, "panelview: path too long\n");
        return 2;
    }
    PanelDrawing& drawing = Drawing();
    PreparePanelGeometry(model, drawing.renderer);
    LoadPanelMessages(model, drawing.messages);
    const bool customJobMode = false;
    LoadJobTable(jobPath, model, customJobMode, JobList());
    if (!RenderMessageCells(drawing.renderer, UserLanguage(), model, drawing.messages,
                            drawing.images) ||
        !RenderJobCells(drawing.renderer, UserLanguage(), model, JobListLinesOf(JobList().table),
                        drawing.images)) {
        std::fprintf(stderr, "panelview: drawing failed\n");
        return 1;
    }
    return 0;
}

int DrawStore(const std::string& languageFile, ModelType model, const std::string& jobFile,
              const std::string& output) {
    if (int result = DrawForModel(languageFile, model, jobFile)) {
        return result;
    }
    Sheet sheet(kSheetWidth, 5200);
    if (!sheet.ok()) {
        std::fprintf(stderr, "panelview: no bitmap for the sheet\n");
        return 1;
    }
    Layout layout(sheet);
    layout.Title(Format("Panel image store: %s, job file %s", FileName(languageFile).c_str(),
                        FileName(jobFile).c_str()),
                 Environment(model));
    DrawMessages(sheet, layout);
    DrawJobList(sheet, layout);
    return Save(sheet, layout, output) ? 0 : 1;
}

int DrawLines(const std::string& linesFile, const std::string& output) {
    std::ifstream in(linesFile, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "panelview: cannot read %s\n", linesFile.c_str());
        return 2;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    const ModelType models[] = {kModelDogEarPanel, kModelWidePanel};
    Sheet sheet(2 * kMargin + kCaptionWidth + 2 * (kBoxWidth + 24),
                140 + kRowHeight * static_cast<int>(lines.size()));
    if (!sheet.ok()) {
        return 1;
    }
    Layout layout(sheet);
    layout.Title(Format("Sample lines: %s", FileName(linesFile).c_str()),
                 Format("code page %u, user language %04X", GetACP(), UserLanguage()));
    PanelRenderer& renderer = Drawing().renderer;
    for (int column = 0; column < 2; ++column) {
        PreparePanelGeometry(models[column], renderer);
        sheet.Text(kMargin + kCaptionWidth + column * (kBoxWidth + 24), layout.y(),
                   Format("model type %d: %d x %d", models[column], renderer.panelWidth,
                          renderer.cellHeight),
                   kText, true);
    }
    layout.Advance(22);
    for (size_t i = 0; i < lines.size(); ++i) {
        Caption(sheet, kMargin, layout.y(), Format("line %u", static_cast<unsigned>(i + 1)), "");
        for (int column = 0; column < 2; ++column) {
            PreparePanelGeometry(models[column], renderer);
            PanelImage image = {};
            if (!RenderTextCell(renderer, UserLanguage(), models[column], lines[i], image,
                                renderer.panelWidth)) {
                std::fprintf(stderr, "panelview: drawing line %u failed\n",
                             static_cast<unsigned>(i + 1));
                return 1;
            }
            sheet.Panel(kMargin + kCaptionWidth + column * (kBoxWidth + 24), layout.y(), image,
                        renderer.panelWidth, renderer.cellHeight, kScale);
        }
        layout.Advance(kRowHeight);
    }
    return Save(sheet, layout, output) ? 0 : 1;
}

// The identification opens the scanner; the model type is then the one asked
// for, so that models the identification does not name can be shown too.
int Push(const std::string& languageFile, ModelType model, const std::string& jobFile) {
    if (!IdentifyModel().answered) {
        std::fprintf(stderr, "panelview: no emulated scanner answers\n");
        return 1;
    }
    if (int result = DrawForModel(languageFile, model, jobFile)) {
        return result;
    }
    PanelClass panel = PanelClassOf(model);
    UploadContent content{model, JobList().table, kOnePush};
    UploadResult upload =
        panel == kPanelText
            ? UploadTextPanelData(content)
            : UploadPanelData(content, panel != kPanelDrawnOnly ? &Images() : nullptr);
    if (!upload.sent) {
        std::fprintf(stderr, "panelview: the upload failed (status %08X)\n",
                     static_cast<unsigned>(upload.status));
        return 1;
    }
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: panelview store LANGUAGE_FILE MODEL_TYPE JOB_FILE OUTPUT.png\n"
                 "       panelview lines LINES_FILE OUTPUT.png\n"
                 "       panelview push LANGUAGE_FILE MODEL_TYPE JOB_FILE\n"
                 "       panelview received PANEL_FOLDER OUTPUT.png\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    PreparePanelFont(GetACP(), Drawing().renderer.font);
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "store" && argc == 6) {
        return DrawStore(argv[2], std::atoi(argv[3]), argv[4], argv[5]);
    }
    if (mode == "lines" && argc == 4) {
        return DrawLines(argv[2], argv[3]);
    }
    if (mode == "push" && argc == 5) {
        return Push(argv[2], std::atoi(argv[3]), argv[4]);
    }
    if (mode == "received" && argc == 4) {
        return DrawReceived(argv[2], argv[3]);
    }
    return Usage();
}
