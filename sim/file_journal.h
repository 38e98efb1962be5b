#pragma once
// The file changes of an emulator folder that are not on disk yet: the
// capture's lines and data files and the panel memory, kept in the folder's
// shared section so that a command costs no file operation. The changes are
// carried out in their order when the capture or the panel is read through
// the control library, when the area is full and when the last process using
// the folder leaves; a change that a later one overwrites or removes is
// skipped then.
//
// Paths are relative to the folder. Only used under the folder's files lock.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "sim/sim_files.h"

namespace sim {

// One change in the area, at a 4-byte aligned offset: this header, then the
// path, then the data, then padding to 4 bytes.
struct JournalRecord {
    uint32_t operation;  // offset 0: JournalOp
    uint32_t pathBytes;  // offset 4
    uint32_t dataBytes;  // offset 8
};
static_assert(sizeof(JournalRecord) == 12, "journal record header is 12 bytes");

enum class JournalOp : uint32_t {
    kWrite = 1,          // the file is created with the data
    kReplace = 2,        // the same through a temporary file, so no reader sees half of it
    kAppend = 3,         // the data is appended to the file
    kRemove = 4,         // the file is deleted
    kRemoveFilesIn = 5,  // the files directly inside the folder (the path) are deleted
};

enum class Pending { kNone, kPresent, kRemoved };

class FileJournal {
public:
    // used: the area's fill, kept in the section beside it.
    FileJournal(std::string folder, uint8_t* area, size_t capacity, uint32_t* used)
        : folder_(std::move(folder)), area_(area), capacity_(capacity), used_(used) {}

    bool Write(const std::string& path, const void* data, size_t size);
    bool Replace(const std::string& path, const void* data, size_t size);
    bool Append(const std::string& path, const std::string& text);
    bool Remove(const std::string& path);
    bool RemoveFilesIn(const std::string& folder);

    // What the changes not yet on disk make of a file written whole:
    // kPresent with its content, kRemoved, or kNone when they do not touch it.
    Pending Find(const std::string& path, Bytes* data) const;

    // Carries the changes out and empties the area; false when one failed
    // (the others are still carried out).
    bool Flush();
    // Forgets the changes (the folder was reset or removed).
    void Discard() { *used_ = 0; }

private:
    bool Add(JournalOp op, const std::string& path, const void* data, size_t size);
    bool Carry(JournalOp op, const std::string& path, const uint8_t* data, size_t size) const;

    std::string folder_;
    uint8_t* area_;
    size_t capacity_;
    uint32_t* used_;
};

}  // namespace sim
