#pragma once
// The scanners' state where every process sees it at once: a section of
// shared memory per emulator folder, used only under the folder's files lock
// (which lives in the section too). A call reads the state from it and
// writes it back when it changed, and the files it changes wait in the
// section's journal, so no file is written per call.
//
// "state.ini" in the folder ties the section to the folder. The first process
// to open the section loads the state from it; a process that leaves writes
// the state to it, so the state outlives the processes, and the last process
// to leave carries out the journal. While the section lives, the file only
// says whether the folder still has a state: when it is gone (the folder was
// reset or removed), the state starts afresh and the journal is forgotten, as
// when every call read and wrote the files.
//
// A process that is killed while it alone has the section open loses what
// changed since the last process left, the journal too; the capture's
// numbering is recovered from the capture on disk.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/file_journal.h"

namespace sim {

class SharedState {
public:
    // The section of a folder, opened once per process and kept open. Null
    // when it cannot be had.
    static SharedState* Open(const std::string& folder);

    // Counts every change of the state; a process that saw this generation
    // last may keep what it parsed then.
    uint64_t generation() const;

    // The state's text; empty for a fresh state.
    std::string Text() const;
    // False when the text does not fit; the state is then unchanged.
    bool Store(const std::string& text);

    // The file changes not yet carried out.
    FileJournal& journal() { return journal_; }

    // Starts afresh when the folder lost its state file (and writes it).
    void FollowFolder();

private:
    struct Header;
    SharedState(const std::string& folder, void* view, HANDLE wake);
    Header* header() const;
    char* Slot(uint32_t slot) const;
    void Load();
    void WriteStateFile() const;
    void Join();
    void Leave();

    friend struct SharedStates;
    friend class FilesHold;
    std::string folder_;
    void* view_;
    HANDLE wake_;
    FileJournal journal_;
};

// Holds a folder's files lock for its lifetime and makes the section follow
// the folder; the lock nests on one thread.
class FilesHold {
public:
    explicit FilesHold(const std::string& folder);
    ~FilesHold();
    FilesHold(const FilesHold&) = delete;
    FilesHold& operator=(const FilesHold&) = delete;

    bool held() const { return held_; }
    // Valid while held.
    SharedState* shared() const { return shared_; }

private:
    SharedState* shared_ = nullptr;
    bool held_ = false;
    bool outermost_ = false;
};

}  // namespace sim
