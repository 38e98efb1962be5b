#pragma once
// Sends what the panel shows to the open scanner while holding it: the
// packed panel images of the model's format, the extra images of model type
// 11, the job map and the button-mode flag; text panels get the job texts as
// a UTF-16 page instead of images. Wire layouts: panel/panel_upload_format.h.

#include <windows.h>

#include <cstdint>

#include "models/model_types.h"
#include "panel/panel_image.h"
#include "panel/panel_upload_format.h"

struct JobTable;

// Status word of an upload: whether the scanner was held.
constexpr uint32_t kUploadHeld = 0;                  // the upload ran, whatever its outcome
constexpr uint32_t kUploadHoldRefused = 0x10001041;  // the transport refused the hold
constexpr uint32_t kUploadNotHeld = 0x20FF0009;      // no device, or any other reason

// What one upload is for: the model type it packs for, the job table the job
// map and text page come from, and the button mode.
struct UploadContent {
    ModelType model;
    const JobTable& jobs;
    WORD buttonMode;
};

struct UploadResult {
    // Only when the scanner was held and took every command sent.
    bool sent;
    uint32_t status;
};

// The images of the store (none when images is null, for panel class 3), the
// extra block of model type 11, the job map and the button-mode flag, for
// panel classes 1 to 3. A failing image part ends the upload, a failing extra
// block or job map does not, but either leaves the panel short of what it
// should show and the upload not sent.
UploadResult UploadPanelData(const UploadContent& content, const PanelImageStore* images);

// The text page, the job map and the button-mode flag, for model types 28 to
// 32 (any other model type fails after the hold); sent as above.
UploadResult UploadTextPanelData(const UploadContent& content);

// The job map of the table: all zero when the button mode is "not used".
upload::JobMap BuildJobMap(const JobTable& table, WORD buttonMode);

// 0 for touch-free, 1 for any other mode.
upload::ButtonModeFlag BuildButtonModeFlag(WORD buttonMode);

// The language code the text panels show their texts for.
uint8_t PanelLanguageCodeOf(LANGID userLanguage);

// The text page of the table for the user's language, texts converted from
// the ANSI code page.
void BuildTextPage(const JobTable& table, LANGID userLanguage, upload::TextPage* page);

// Packs the store's images for a model type's image format into out (room
// for kMaxImageUploadBytes); the format, or null when the model type has no
// image upload.
const upload::ImageFormat* PackPanelImages(int modelType, const PanelImageStore& store,
                                           uint8_t* out);
