#include "sim/shared_state.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "sim/capture.h"
#include "sim/device_state.h"
#include "sim/sim_files.h"

namespace sim {

namespace {

// Room for the state's text: far more than scanners, fault counters and
// subscribers ever take.
constexpr size_t kSectionBytes = 1 << 20;
constexpr uint32_t kMagic = 0x54535354;  // "TSST"

}  // namespace

// The section's layout: this header, then two slots for the text. A change
// goes into the slot not in use, which then becomes the one in use, so a
// process killed in the middle of a change leaves the state as it was.
struct SharedState::Header {
    uint32_t magic;   // 0 until the first process loaded the state
    uint32_t active;  // the slot in use, 0 or 1
    uint32_t length[2];
    uint64_t generation;
};

// The sections this process opened, kept until it leaves, when each writes
// its state to its folder's file.
struct SharedStates {
    struct Opened {
        HANDLE section;
        std::unique_ptr<SharedState> state;
    };
    std::map<std::string, Opened> byName;

    ~SharedStates() {
        for (auto& named : byName) {
            {
                NamedMutexHold hold(SharedObjectName(named.second.state->folder_, "Files"));
                // A folder that lost its state file was reset or removed:
                // nothing is written back into it.
                std::string path = named.second.state->folder_ + "\\" + kStateFile;
                if (hold.held() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
                    named.second.state->WriteStateFile();
                }
            }
            UnmapViewOfFile(named.second.state->view_);
            CloseHandle(named.second.section);
        }
    }
};

namespace {

SharedStates& Opened() {
    static SharedStates opened;
    return opened;
}

}  // namespace

SharedState::SharedState(const std::string& folder, void* view, size_t size)
    : folder_(folder), view_(view), size_(size) {}

SharedState* SharedState::Open(const std::string& folder) {
    std::string name = SharedObjectName(folder, "State");
    SharedStates& opened = Opened();
    auto found = opened.byName.find(name);
    if (found != opened.byName.end()) {
        return found->second.state.get();
    }
    HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        static_cast<DWORD>(kSectionBytes), name.c_str());
    if (!section) {
        return nullptr;
    }
    void* view = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, kSectionBytes);
    if (!view) {
        CloseHandle(section);
        return nullptr;
    }
    SharedStates::Opened entry{
        section, std::unique_ptr<SharedState>(new SharedState(folder, view, kSectionBytes))};
    SharedState* state = entry.state.get();
    opened.byName.emplace(name, std::move(entry));
    if (state->header()->magic != kMagic) {
        state->Load();
    }
    return state;
}

SharedState::Header* SharedState::header() const {
    return static_cast<Header*>(view_);
}

uint64_t SharedState::generation() const {
    return header()->generation;
}

char* SharedState::Slot(uint32_t slot) const {
    return static_cast<char*>(view_) + sizeof(Header) + slot * SlotBytes();
}

size_t SharedState::SlotBytes() const {
    return (size_ - sizeof(Header)) / 2;
}

std::string SharedState::Text() const {
    uint32_t active = header()->active;
    return std::string(Slot(active), header()->length[active]);
}

bool SharedState::Store(const std::string& text) {
    if (text.size() > SlotBytes()) {
        return false;
    }
    Header* shared = header();
    uint32_t next = 1 - shared->active;
    memcpy(Slot(next), text.data(), text.size());
    shared->length[next] = static_cast<uint32_t>(text.size());
    MemoryBarrier();
    shared->active = next;
    ++shared->generation;
    return true;
}

// The first process of the section: the state the last process left in the
// file, numbering the capture after what the capture already holds.
void SharedState::Load() {
    std::string text;
    ReadTextFile(folder_ + "\\" + kStateFile, &text);
    SimState state = SimState::FromIni(IniDocument::Parse(text));
    std::vector<CaptureEntry> entries;
    if (ReadCapture(folder_, &entries, false) && !entries.empty()) {
        state.nextCaptureNumber = std::max(state.nextCaptureNumber, entries.back().number + 1);
    }
    header()->magic = kMagic;
    Store(state.ToIni().Serialize());
}

void SharedState::FollowFolder() {
    std::string path = folder_ + "\\" + kStateFile;
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return;
    }
    Store(SimState().ToIni().Serialize());
    WriteStateFile();
}

void SharedState::WriteStateFile() const {
    std::string text = Text();
    WriteTextFile(folder_ + "\\" + kStateFile, text);
}

}  // namespace sim
