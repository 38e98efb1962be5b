// PushAll for the image panels: the CPU time of drawing the 274 panel images
// and packing them, against the time their bytes take on the wire at USB full
// speed; the upload on the emulator is timed apart.

#include "bench/benches.h"

#include <cstdio>
#include <vector>

#include "settings/settings.h"
#include "texts/language.h"
#include "bench/bench_util.h"
#include "device/transport.h"
#include "settings/job_table.h"
#include "scanner/identify_model.h"
#include "models/model_types.h"
#include "panel/panel_messages.h"
#include "panel/panel_renderer.h"
#include "panel/panel_upload.h"
#include "jobs/settings_push.h"
#include "sim/sim_control.h"
#include "tests/e2e/driver/e2e_driver.h"

namespace bench {

namespace {

constexpr double kFullSpeedBitsPerMs = 12000.0;  // 12 Mbit/s
// Thread times under Wine tick in 10 ms steps: each run repeats the work.
constexpr int kRepeats = 10;

// Prints the reason to stderr and returns false, so a caller can end with `return Fail(...)`.
bool Fail(const std::string& what) {
    std::fprintf(stderr, "push bench: %s\n", what.c_str());
    return false;
}

// A full job list: every group and job named, every job enabled.
JobTable FullJobTable() {
    // Every slot is filled so that drawing and packing do the largest amount of work. Labels are
    // zero-padded to two digits: group 3 gets "G03", and job labels start again at "J01" in each
    // group.
    JobTable table;
    for (int g = 0; g < kJobGroups; ++g) {
        JobGroup& group = table.groups[g];
        group.groupText = Format("Office group %d", g + 1);
        group.groupLabel = Format("G%02d", g + 1);
        for (int k = 0; k < kJobsPerGroup; ++k) {
            group.jobText[k] = Format("Scan to PDF %d-%d", g + 1, k + 1);
            group.jobLabel[k] = Format("J%02d", k + 1);
            group.jobState[k] = kJobEnabled;
        }
    }
    return table;
}

// TAVRIN_SIM_DIR is set before the emulator reset, so the reset works on a folder inside the root
// that RemoveTree has just cleared. The transport is initialised before IdentifyModel asks the
// emulated scanner to answer.
bool Prepare(const std::string& root, PanelFont& font) {
    e2e::RemoveTree(root);
    SetEnvironmentVariableA("TAVRIN_SIM_DIR", (root + "\\sim").c_str());
    sim::control::Reset();
    std::string error;
    if (!InstallBrisko(&error)) {
        return Fail(error);
    }
    // Both the language file and the system language file are pointed at the English resource
    // file; PathCopy fails only when the path does not fit.
    std::string english = e2e::SourceDir() + "\\lang\\ResENG.ini";
    if (!PathCopy(Language().languageFile, english.c_str()) ||
        !PathCopy(Language().systemLanguageFile, english.c_str())) {
        return Fail("language file path too long");
    }
    // The panel font is prepared for the process's ANSI code page.
    PreparePanelFont(GetACP(), font);
    uint32_t availability = 0;
    TransportInit(&availability, kTransportStillImage);
    if (!IdentifyModel().answered) {
        return Fail("the emulated scanner was not identified");
    }
    return true;
}

// Adds up the sizes of all kMaxParts packed parts, then the extra LCD images for the wide panel
// only, then the job map and the button mode flag as they stand when it is called.
size_t WireBytes(const upload::ImageFormat& format, ModelType model) {
    size_t bytes = 0;
    for (int i = 0; i < upload::kMaxParts; ++i) {
        bytes += format.partBytes[i];
    }
    if (model == kModelWidePanel) {
        bytes += cdb::kLcdExtraImagesBytes;
    }
    return bytes + upload::JobMap().size() + upload::ButtonModeFlag().size();
}

}  // namespace

bool RunPushBench() {
    std::string root = WorkFolder() + "\\push";
    // The renderer's font is filled by Prepare, and the image store receives every drawn cell for
    // the packing step.
    auto drawing = std::make_unique<PanelDrawing>();
    if (!Prepare(root, drawing->renderer.font)) {
        // Reached when any step of Prepare fails, including steps before TransportInit.
        TransportShutdown();
        return false;
    }
    // Sized for the largest image upload and reused by every pack of every model.
    std::vector<uint8_t> buffer(upload::kMaxImageUploadBytes);
    const JobTable table = FullJobTable();
    PanelImageStore& store = drawing->images;
    const LANGID user = GetUserDefaultLangID();
    PrintSection(Format("3. PushAll: drawing and packing, CPU per push (medians of %d runs of %d)",
                        Runs(), kRepeats));
    bool ok = true;
    for (ModelType model : {kModelWidePanel, kModelSmallPanel, kModelDogEarPanel}) {
        LoadPanelMessages(model, drawing->messages);
        std::vector<double> drawCpu, packCpu, drawWall, uploadWall;
        const upload::ImageFormat* format = nullptr;
        // Once a step fails, ok stops both the run loop and the repeat loop.
        for (int run = 0; run < Runs() && ok; ++run) {
            double cpu = ThreadCpuMs();
            double wall = NowMs();
            // Each timing covers kRepeats pushes and is divided by kRepeats: with 10 ms ticks, a
            // total of 30 ms over 10 repeats gives 3 ms per push. Geometry is prepared inside the
            // loop, so each repeat counts it.
            for (int i = 0; i < kRepeats && ok; ++i) {
                PreparePanelGeometry(model, drawing->renderer);
                // Job cells are drawn only if the message cells were drawn.
                ok = RenderMessageCells(drawing->renderer, user, model, drawing->messages, store) &&
                     RenderJobCells(drawing->renderer, user, model, JobListLinesOf(table), store);
            }
            drawCpu.push_back((ThreadCpuMs() - cpu) / kRepeats);
            drawWall.push_back((NowMs() - wall) / kRepeats);
            cpu = ThreadCpuMs();
            for (int i = 0; i < kRepeats; ++i) {
                // format keeps the result of the last pack, which WireBytes reads after the runs.
                // BuildJobMap is counted in the packing CPU.
                format = PackPanelImages(model, store, buffer.data());
                BuildJobMap(table, kOnePush);
            }
            packCpu.push_back((ThreadCpuMs() - cpu) / kRepeats);
            // The upload runs once per run and is timed by wall clock only, so it stays out of the
            // CPU column.
            wall = NowMs();
            UploadResult upload = UploadPanelData({model, table, kOnePush}, &store);
            ok = ok && upload.sent && upload.status == kUploadHeld;
            uploadWall.push_back(NowMs() - wall);
        }
        // format is still null if no run reached packing, for example when Runs() is 0.
        if (!ok || !format) {
            Fail(Format("model type %d could not be drawn or uploaded", model));
            ok = false;
            break;
        }
        size_t bytes = WireBytes(*format, model);
        double wireMs = bytes * 8 / kFullSpeedBitsPerMs;
        double cpu = Median(drawCpu) + Median(packCpu);
        std::string wire = Format("wire, %zu bytes", bytes);
        // Only the dog-ear model's row carries the "< 1x" check against 0.999; the other two rows
        // carry none.
        PrintRow({Format("model type %d: drawing + packing CPU", model), cpu, "ms", wire, wireMs,
                  model == kModelDogEarPanel ? "< 1x" : "",
                  model == kModelDogEarPanel ? 0.999 : 0});
        PrintNote(
            Format("drawing %.2f ms CPU (%.2f ms wall), packing %.3f ms CPU; upload on the "
                   "emulator %.1f ms wall (the emulator's, kept apart)",
                   Median(drawCpu), Median(drawWall), Median(packCpu), Median(uploadWall)));
    }
    TransportShutdown();
    sim::control::Reset();
    e2e::RemoveTree(root);
    return ok;
}

}  // namespace bench
