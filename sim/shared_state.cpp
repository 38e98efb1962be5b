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

// A process that has the section open; its creation time tells it apart from
// a later process that got the same id.
struct SectionUser {
    volatile LONG process;  // offset 0: its id, 0 for a free entry
    uint32_t reserved;      // offset 4
    uint64_t created;       // offset 8: FILETIME of its creation
};
static_assert(sizeof(SectionUser) == 16, "section user entry is 16 bytes");

uint64_t CreationTime(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        return 0;
    }
    return (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

bool Lives(const SectionUser& user) {
    HandleOwner process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                                    static_cast<DWORD>(user.process)));
    return process.get() && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT &&
           CreationTime(process.get()) == user.created;
}

}  // namespace

struct SharedState::Header {
    uint32_t magic;                // offset 0: 0 until the first process loaded the state
    uint32_t active;               // offset 4: the slot in use, 0 or 1
    uint32_t length[2];            // offset 8
    uint64_t generation;           // offset 16
    LockWords lock;                // offset 24: the files lock
    uint32_t journalUsed;          // offset 36
    SectionUser users[kMaxUsers];  // offset 40: processes with the section open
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
// leaving knows the journal is still looked after. A full list first loses
// the processes that ended without leaving (killed).
void SharedState::Join() {
    Header* shared = header();
    // Nested when a module of this thread opens the section inside a call.
    LockTaken taken = AcquireFilesLock(&shared->lock, wake_);
    if (taken == LockTaken::kFailed) {
        return;
    }
    LONG self = static_cast<LONG>(GetCurrentProcessId());
    for (int pass = 0; pass < 2; ++pass) {
        SectionUser* free = nullptr;
        for (SectionUser& user : shared->users) {
            if (user.process != 0 && pass == 1 && user.process != self && !Lives(user)) {
                user.process = 0;
            }
            if (user.process == 0 && !free) {
                free = &user;
            }
        }
        if (free) {
            free->created = CreationTime(GetCurrentProcess());
            free->process = self;
            break;
        }
    }
    if (taken == LockTaken::kTaken) {
        ReleaseFilesLock(&shared->lock, wake_);
    }
}

// Writes the state to the folder's file; the last process to leave also
// carries out the journal. A folder that lost its state file was reset or
// removed: nothing is written back into it.
void SharedState::Leave() {
    Header* shared = header();
    LockTaken taken = AcquireFilesLock(&shared->lock, wake_);
    if (taken == LockTaken::kFailed) {
        return;
    }
    LONG self = static_cast<LONG>(GetCurrentProcessId());
    for (SectionUser& user : shared->users) {
        if (user.process == self) {
            user.process = 0;
            break;
        }
    }
    // Another module of this process, or another process that still lives;
    // the ended ones met on the way are struck off.
    bool othersLeft = false;
    for (SectionUser& user : shared->users) {
        if (user.process == 0) {
            continue;
        }
        if (user.process == self || Lives(user)) {
            othersLeft = true;
            break;
        }
        user.process = 0;
    }
    if (!FileExists(folder_ + "\\" + kStateFile)) {
        journal_.Discard();
    } else {
        WriteStateFile();
        if (!othersLeft) {
            journal_.Flush();
        }
    }
    if (taken == LockTaken::kTaken) {
        ReleaseFilesLock(&shared->lock, wake_);
    }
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
