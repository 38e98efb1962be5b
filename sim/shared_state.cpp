#include "sim/shared_state.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "sim/capture.h"
#include "sim/device_state.h"
#include "sim/files_lock.h"
#include "sim/sim_files.h"

namespace sim {

namespace {

constexpr uint32_t kMagic = 0x54535354;  // "TSST"
constexpr int kMaxUsers = 64;

// The section's layout, the same for 32- and 64-bit processes:
//   0         the header (below), in its first 4 KB
//   4 KB      two slots for the state's text, 512 KB each
//   1 MB+4 KB the journal's area, 4 MB
// A change of the state goes into the slot not in use, which then becomes the
// one in use, so a process killed in the middle of a change leaves the state
// as it was.
constexpr size_t kHeaderBytes = 4096;
constexpr size_t kSlotBytes = 512 * 1024;
constexpr size_t kJournalAt = kHeaderBytes + 2 * kSlotBytes;
constexpr size_t kJournalBytes = 4 * 1024 * 1024;
constexpr size_t kSectionBytes = kJournalAt + kJournalBytes;

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

struct SharedState::Header {
    uint32_t magic;                  // offset 0: 0 until the first process loaded the state
    uint32_t active;                 // offset 4: the slot in use, 0 or 1
    uint32_t length[2];              // offset 8
    uint64_t generation;             // offset 16
    LockWords lock;                  // offset 24: the files lock
    uint32_t journalUsed;            // offset 36
    volatile LONG users[kMaxUsers];  // offset 40: processes with the section open, 0 free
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
            named.second.state->Leave();
            UnmapViewOfFile(named.second.state->view_);
            CloseHandle(named.second.state->wake_);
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

SharedState::SharedState(const std::string& folder, void* view, HANDLE wake)
    : folder_(folder),
      view_(view),
      wake_(wake),
      journal_(folder, static_cast<uint8_t*>(view) + kJournalAt, kJournalBytes,
               &static_cast<Header*>(view)->journalUsed) {}

SharedState* SharedState::Open(const std::string& folder) {
    std::string name = SharedObjectName(folder, "State");
    SharedStates& opened = Opened();
    auto found = opened.byName.find(name);
    if (found != opened.byName.end()) {
        return found->second.state.get();
    }
    // The first opening of a process: the named mutex orders it against
    // other processes opening the section, so one of them loads the state.
    NamedMutexHold hold(SharedObjectName(folder, "Files"));
    if (!hold.held()) {
        return nullptr;
    }
    HANDLE wake = CreateEventA(nullptr, FALSE, FALSE, SharedObjectName(folder, "Wake").c_str());
    if (!wake) {
        return nullptr;
    }
    HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        static_cast<DWORD>(kSectionBytes), name.c_str());
    void* view = section ? MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, kSectionBytes) : nullptr;
    if (!view) {
        if (section) {
            CloseHandle(section);
        }
        CloseHandle(wake);
        return nullptr;
    }
    SharedStates::Opened entry{section,
                               std::unique_ptr<SharedState>(new SharedState(folder, view, wake))};
    SharedState* state = entry.state.get();
    opened.byName.emplace(name, std::move(entry));
    if (state->header()->magic != kMagic) {
        state->Load();
    }
    state->Join();
    return state;
}

SharedState::Header* SharedState::header() const {
    static_assert(offsetof(Header, lock) == 24, "section header layout");
    static_assert(offsetof(Header, journalUsed) == 36, "section header layout");
    static_assert(offsetof(Header, users) == 40, "section header layout");
    static_assert(sizeof(Header) <= kHeaderBytes, "section header fits its page");
    return static_cast<Header*>(view_);
}

uint64_t SharedState::generation() const {
    return header()->generation;
}

char* SharedState::Slot(uint32_t slot) const {
    return static_cast<char*>(view_) + kHeaderBytes + slot * kSlotBytes;
}

std::string SharedState::Text() const {
    uint32_t active = header()->active;
    return std::string(Slot(active), header()->length[active]);
}

bool SharedState::Store(const std::string& text) {
    if (text.size() > kSlotBytes) {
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
    header()->journalUsed = 0;
    header()->magic = kMagic;
    Store(state.ToIni().Serialize());
}

void SharedState::FollowFolder() {
    if (FileExists(folder_ + "\\" + kStateFile)) {
        return;
    }
    journal_.Discard();
    Store(SimState().ToIni().Serialize());
    WriteStateFile();
}

void SharedState::WriteStateFile() const {
    std::string text = Text();
    WriteTextFile(folder_ + "\\" + kStateFile, text);
}

// Lists this process among the section's users, so that another process
// leaving knows the journal is still looked after.
void SharedState::Join() {
    Header* shared = header();
    if (AcquireFilesLock(&shared->lock, wake_) != LockTaken::kTaken) {
        return;
    }
    LONG self = static_cast<LONG>(GetCurrentProcessId());
    for (volatile LONG& user : shared->users) {
        if (user == 0) {
            user = self;
            break;
        }
    }
    ReleaseFilesLock(&shared->lock, wake_);
}

// Writes the state to the folder's file; the last process to leave also
// carries out the journal. A folder that lost its state file was reset or
// removed: nothing is written back into it.
void SharedState::Leave() {
    Header* shared = header();
    if (AcquireFilesLock(&shared->lock, wake_) != LockTaken::kTaken) {
        return;
    }
    LONG self = static_cast<LONG>(GetCurrentProcessId());
    for (volatile LONG& user : shared->users) {
        if (user == self) {
            user = 0;
            break;
        }
    }
    // Another module of this process, or another process that still lives;
    // the dead ones met on the way are struck off.
    bool othersLeft = false;
    for (volatile LONG& user : shared->users) {
        if (user == 0) {
            continue;
        }
        if (user == self) {
            othersLeft = true;
            break;
        }
        HandleOwner process(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(user)));
        if (process.get() && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) {
            othersLeft = true;
            break;
        }
        user = 0;
    }
    if (!FileExists(folder_ + "\\" + kStateFile)) {
        journal_.Discard();
    } else {
        WriteStateFile();
        if (!othersLeft) {
            journal_.Flush();
        }
    }
    ReleaseFilesLock(&shared->lock, wake_);
}

FilesHold::FilesHold(const std::string& folder) {
    shared_ = SharedState::Open(folder);
    if (!shared_) {
        return;
    }
    LockTaken taken = AcquireFilesLock(&shared_->header()->lock, shared_->wake_);
    if (taken == LockTaken::kFailed) {
        return;
    }
    outermost_ = taken == LockTaken::kTaken;
    held_ = true;
    if (outermost_) {
        shared_->FollowFolder();
    }
}

FilesHold::~FilesHold() {
    if (outermost_) {
        ReleaseFilesLock(&shared_->header()->lock, shared_->wake_);
    }
}

}  // namespace sim
