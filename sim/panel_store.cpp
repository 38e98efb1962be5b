#include "sim/panel_store.h"

#include "sim/device_state.h"
#include "sim/shared_state.h"

namespace sim {

const char* PanelBlobFile(PanelBlob blob) {
    switch (blob) {
        case PanelBlob::kImages:
            return "images.bin";
        case PanelBlob::kExtra:
            return "extra.bin";
        case PanelBlob::kJobMap:
            return "jobmap.bin";
        case PanelBlob::kButtonMode:
            return "buttonmode.bin";
        case PanelBlob::kTextPage:
            return "textpage.bin";
    }
    return "unknown.bin";
}

namespace {

std::string RelativeFolder(const std::string& deviceId) {
    return "panel\\" + LowerId(deviceId);
}

std::string RelativePath(const std::string& deviceId, PanelBlob blob) {
    return RelativeFolder(deviceId) + "\\" + PanelBlobFile(blob);
}

}  // namespace

bool WritePanelBlob(const std::string& simFolder, const std::string& deviceId, PanelBlob blob,
                    const Bytes& data) {
    SharedState* shared = SharedState::Open(simFolder);
    return shared &&
           shared->journal().Replace(RelativePath(deviceId, blob), data.data(), data.size());
}

bool ReadPanelBlob(const std::string& simFolder, const std::string& deviceId, PanelBlob blob,
                   Bytes* data) {
    SharedState* shared = SharedState::Open(simFolder);
    if (!shared) {
        return false;
    }
    switch (shared->journal().Find(RelativePath(deviceId, blob), data)) {
        case Pending::kPresent:
            return true;
        case Pending::kRemoved:
            return false;
        case Pending::kNone:
            break;
    }
    return ReadWholeFile(simFolder + "\\" + RelativePath(deviceId, blob), data);
}

void ClearPanel(const std::string& simFolder, const std::string& deviceId) {
    SharedState* shared = SharedState::Open(simFolder);
    if (shared) {
        shared->journal().RemoveFilesIn(RelativeFolder(deviceId));
    }
}

}  // namespace sim
