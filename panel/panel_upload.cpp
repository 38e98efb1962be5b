#include "panel/panel_upload.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "settings/settings.h"
#include "device/transport.h"
#include "settings/job_table.h"
#include "models/model_types.h"
#include "panel/panel_renderer.h"
#include "scanner/scanner_link.h"
#include "frame/support_log.h"

namespace {

// Holds the current device for one upload and releases it on every path.
class ScannerHold {
public:
    ScannerHold() : m_result(TransportLock()) {}
    ~ScannerHold() {
        if (held()) {
            TransportUnlock();
        }
    }
    ScannerHold(const ScannerHold&) = delete;
    ScannerHold& operator=(const ScannerHold&) = delete;

    bool held() const { return m_result == kLockHeld; }
    uint32_t status() const {
        if (held()) {
            return kUploadHeld;
        }
        return m_result == kLockRefused ? kUploadHoldRefused : kUploadNotHeld;
    }

private:
    uint32_t m_result;
};

struct LanguageCode {
    WORD primary;
    WORD sublanguageBits;  // identifier AND FC00h, or kAnySublanguage
    uint8_t code;
};
constexpr WORD kAnySublanguage = 0xFFFF;
constexpr WORD kSublanguageMask = 0xFC00;

// The scanner's own numbering of the languages it can show; 10 is not used.
constexpr LanguageCode kLanguageCodes[] = {
    {LANG_GERMAN, kAnySublanguage, 1},  {LANG_FRENCH, kAnySublanguage, 2},
    {LANG_SPANISH, kAnySublanguage, 3}, {LANG_ITALIAN, kAnySublanguage, 4},
    {LANG_RUSSIAN, kAnySublanguage, 5}, {LANG_PORTUGUESE, 0x0400, 6},
    {LANG_TURKISH, kAnySublanguage, 7}, {LANG_KOREAN, kAnySublanguage, 8},
    {LANG_CHINESE, 0x0800, 9},          {LANG_JAPANESE, kAnySublanguage, 11},
};

// One text into its 64-byte field: UTF-16LE, the first 32 code units.
void PutText(const std::string& text, uint8_t* field) {
    memset(field, 0, upload::kTextFieldBytes);
    if (text.empty()) {
        return;
    }
    int length = static_cast<int>(text.size());
    int units = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.data(), length, nullptr, 0);
    if (units <= 0) {
        return;
    }
    std::vector<WCHAR> wide(units);
    MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.data(), length, wide.data(), units);
    size_t kept = std::min(static_cast<size_t>(units), upload::kTextFieldUnits);
    for (size_t i = 0; i < kept; ++i) {
        field[2 * i] = static_cast<uint8_t>(wide[i]);
        field[2 * i + 1] = static_cast<uint8_t>(wide[i] >> 8);
    }
}

void PackImage(const PanelImage& image, size_t bytesPerImage, uint8_t* out) {
    if (bytesPerImage == upload::kFormatABytesPerImage) {
        memcpy(out, image.bytes, kPanelImageBytes);
        return;
    }
    for (size_t row = 0; row < upload::kFormatBRows; ++row) {
        memcpy(out + row * upload::kFormatBRowBytes, image.bytes + row * kPanelRowBytes,
               upload::kFormatBRowBytes);
    }
}

const upload::ImageFormat* ImageFormatOf(int modelType) {
    switch (modelType) {
        case kModelWidePanel:
            return &upload::kFormatA;
        case kModelSmallPanel:
        case kModelSmallPanelAlt:
            return &upload::kFormatB;
        case kModelDogEarPanel:
            return &upload::kFormatBDogEars;
        default:
            return nullptr;
    }
}

// The packed images in their parts; at the first part the scanner does not
// take, the write recovery follows and the rest is not sent.
bool SendImageUpload(ScannerCommand& command, ModelType model, const PanelImageStore& store) {
    static_assert(upload::kMaxImageUploadBytes < 64 * 1024, "the upload fits the stack");
    uint8_t buffer[upload::kMaxImageUploadBytes] = {};
    const upload::ImageFormat* format = PackPanelImages(model, store, buffer);
    if (!format) {
        return false;
    }
    const uint8_t* part = buffer;
    for (int i = 0; i < upload::kMaxParts && format->partBytes[i] != 0; ++i) {
        if (command.WriteLcdImagePart(static_cast<uint8_t>(i + 1), part, format->partBytes[i]) !=
            kCommandOk) {
            command.SendWriteRecovery();
            return false;
        }
        part += format->partBytes[i];
    }
    return true;
}

bool SendExtraImages(ScannerCommand& command, const PanelImageStore& store) {
    uint8_t block[cdb::kLcdExtraImagesBytes];
    uint8_t* out = block;
    for (uint16_t image : upload::kExtraImageOrder) {
        memcpy(out, store.images[image].bytes, kPanelImageBytes);
        out += kPanelImageBytes;
    }
    return command.WriteLcdExtraImages(block) == kCommandOk;
}

// The job map and the button-mode flag that end both uploads; a failing job
// map does not keep the flag from being sent. True when both were taken.
bool SendJobMapAndButtonMode(ScannerCommand& command, const UploadContent& content) {
    upload::JobMap map = BuildJobMap(content.jobs, content.buttonMode);
    bool mapTaken = command.WriteJobMap(map.data()) == kCommandOk;
    upload::ButtonModeFlag flag = BuildButtonModeFlag(content.buttonMode);
    bool flagTaken = command.WriteButtonMode(flag.data()) == kCommandOk;
    return mapTaken && flagTaken;
}

}  // namespace

const upload::ImageFormat* PackPanelImages(int modelType, const PanelImageStore& store,
                                           uint8_t* out) {
    const upload::ImageFormat* format = ImageFormatOf(modelType);
    if (!format) {
        return nullptr;
    }
    for (size_t i = 0; i < format->imageCount; ++i) {
        PackImage(store.images[format->order[i]], format->bytesPerImage,
                  out + i * format->bytesPerImage);
    }
    return format;
}

upload::JobMap BuildJobMap(const JobTable& table, WORD buttonMode) {
    upload::JobMap map{};
    if (buttonMode == kNotUsed) {
        return map;
    }
    for (int g = 0; g < kJobGroups; ++g) {
        bool anyJob = false;
        for (int i = 0; i < kJobsPerGroup; ++i) {
            if (table.groups[g].jobState[i] != kJobDisabled) {
                upload::SetJobMapBit(map, g, i);
                anyJob = true;
            }
        }
        if (anyJob) {
            upload::SetJobMapBit(map, g, upload::kJobMapAnyJobBit);
        }
    }
    return map;
}

upload::ButtonModeFlag BuildButtonModeFlag(WORD buttonMode) {
    upload::ButtonModeFlag flag{};
    flag[upload::kButtonModeFlagAt] = buttonMode == kTouchFree ? 0 : 1;
    return flag;
}

uint8_t PanelLanguageCodeOf(LANGID userLanguage) {
    for (const LanguageCode& entry : kLanguageCodes) {
        if (PRIMARYLANGID(userLanguage) != entry.primary) {
            continue;
        }
        if (entry.sublanguageBits == kAnySublanguage ||
            (userLanguage & kSublanguageMask) == entry.sublanguageBits) {
            return entry.code;
        }
    }
    return 0;
}

void BuildTextPage(const JobTable& table, LANGID userLanguage, upload::TextPage* page) {
    page->fill(0);
    (*page)[upload::kTextPageLanguageAt] = PanelLanguageCodeOf(userLanguage);
    for (int g = 0; g < kJobGroups; ++g) {
        const JobGroup& group = table.groups[g];
        PutText(group.groupText, page->data() + upload::TextPageGroupAt(g));
        for (int k = 0; k < kJobsPerGroup; ++k) {
            PutText(group.jobText[k], page->data() + upload::TextPageJobAt(g, k));
        }
    }
}

namespace {

bool SendPanelData(const UploadContent& content, const PanelImageStore* images, uint32_t& status) {
    ScannerHold hold;
    status = hold.status();
    if (!hold.held()) {
        return false;
    }
    ScannerCommand& command = TheScannerLink().command;
    bool extraTaken = true;
    if (images) {
        if (!SendImageUpload(command, content.model, *images)) {
            return false;
        }
        if (content.model == kModelWidePanel) {
            extraTaken = SendExtraImages(command, *images);
        }
    }
    bool restTaken = SendJobMapAndButtonMode(command, content);
    return extraTaken && restTaken;
}

bool SendTextPanelData(const UploadContent& content, uint32_t& status) {
    ScannerHold hold;
    status = hold.status();
    if (!hold.held() || PanelClassOf(content.model) != kPanelText) {
        return false;
    }
    ScannerCommand& command = TheScannerLink().command;
    upload::TextPage page;
    BuildTextPage(content.jobs, GetUserDefaultLangID(), &page);
    if (command.WriteLcdTextPage(page.data()) != kCommandOk) {
        command.SendWriteRecovery();
        return false;
    }
    return SendJobMapAndButtonMode(command, content);
}

void LogUpload(const char* what, uint64_t bytesBefore, const UploadResult& result) {
    uint64_t bytes = TheScannerLink().command.bytesSent() - bytesBefore;
    LogLine("panel upload (%s): %llu bytes sent, status %08lX, %s", what,
            static_cast<unsigned long long>(bytes), static_cast<unsigned long>(result.status),
            result.sent ? "succeeded" : "failed");
}

}  // namespace

UploadResult UploadPanelData(const UploadContent& content, const PanelImageStore* images) {
    uint64_t before = TheScannerLink().command.bytesSent();
    UploadResult result{false, kUploadNotHeld};
    result.sent = SendPanelData(content, images, result.status);
    LogUpload(images ? "images, job map, button mode" : "job map, button mode", before, result);
    return result;
}

UploadResult UploadTextPanelData(const UploadContent& content) {
    uint64_t before = TheScannerLink().command.bytesSent();
    UploadResult result{false, kUploadNotHeld};
    result.sent = SendTextPanelData(content, result.status);
    LogUpload("text page, job map, button mode", before, result);
    return result;
}
