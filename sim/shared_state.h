#pragma once
// The scanners' state where every process sees it at once: a section of
// shared memory per emulator folder, used only under the folder's files
// mutex. A call reads the state from it and writes it back when it changed,
// so no file is rewritten per call.
//
// "state.ini" in the folder ties the section to the folder. The first process
// to open the section loads the state from it; a process that leaves writes
// the state to it, so the state outlives the processes. While the section
// lives, the file only says whether the folder still has a state: when it is
// gone (the folder was reset or removed), the state starts afresh, as it did
// when every call read the file.
//
// A process that is killed while it alone has the section open loses what
// changed since the last process left; the capture's numbering is recovered
// from the capture itself.

#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

class SharedState {
public:
    // The section of a folder, opened once per process and kept open; the
    // caller holds the folder's files mutex. Null when it cannot be had.
    static SharedState* Open(const std::string& folder);

    // Counts every change of the state; a process that saw this generation
    // last may keep what it parsed then.
    uint64_t generation() const;

    // The state's text; empty for a fresh state.
    std::string Text() const;
    // False when the text does not fit; the state is then unchanged.
    bool Store(const std::string& text);

    // Starts afresh when the folder lost its state file (and writes it).
    void FollowFolder();

private:
    struct Header;
    SharedState(const std::string& folder, void* view, size_t size);
    Header* header() const;
    char* Slot(uint32_t slot) const;
    size_t SlotBytes() const;
    void Load();
    void WriteStateFile() const;

    friend struct SharedStates;
    std::string folder_;
    void* view_;
    size_t size_;
};

}  // namespace sim
