#pragma once
// The panel memory of each scanner, kept as files so that tests and the panel
// viewer can read what the scanner holds: "panel\<device>\" in the emulator's
// folder with one file per kind of data, each exactly the bytes the scanner
// took (a file is missing until its first write). Changes go through the
// folder's journal; reads see them before they are on disk. Only used under
// the folder's files lock.

#include <string>

#include "sim/sim_files.h"

namespace sim {

enum class PanelBlob {
    kImages,      // images.bin: the image parts of the last upload, in order
    kExtra,       // extra.bin: the four extra images (1024 bytes)
    kJobMap,      // jobmap.bin: 20 bytes
    kButtonMode,  // buttonmode.bin: 2 bytes
    kTextPage,    // textpage.bin: 7044 bytes
};

const char* PanelBlobFile(PanelBlob blob);

bool WritePanelBlob(const std::string& simFolder, const std::string& deviceId, PanelBlob blob,
                    const Bytes& data);
// False when the blob was never written.
bool ReadPanelBlob(const std::string& simFolder, const std::string& deviceId, PanelBlob blob,
                   Bytes* data);
// The scanner forgets its panel data (unplug, or a test starting afresh).
void ClearPanel(const std::string& simFolder, const std::string& deviceId);

}  // namespace sim
