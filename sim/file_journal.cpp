#include "sim/file_journal.h"

#include <cstring>
#include <set>
#include <vector>

namespace sim {

namespace {

size_t Padded(size_t bytes) {
    return (bytes + 3) & ~size_t{3};
}

std::string Lower(const std::string& text) {
    std::string lower = text;
    if (!lower.empty()) {
        CharLowerBuffA(&lower[0], static_cast<DWORD>(lower.size()));
    }
    return lower;
}

std::string Parent(const std::string& path) {
    size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// One record as read back from the area.
struct Change {
    JournalOp op;
    std::string path;
    const uint8_t* data;
    size_t size;
};

std::vector<Change> Changes(const uint8_t* area, size_t used) {
    std::vector<Change> changes;
    size_t at = 0;
    while (at + sizeof(JournalRecord) <= used) {
        JournalRecord record;
        memcpy(&record, area + at, sizeof(record));
        const uint8_t* path = area + at + sizeof(record);
        changes.push_back(Change{static_cast<JournalOp>(record.operation),
                                 std::string(reinterpret_cast<const char*>(path), record.pathBytes),
                                 path + record.pathBytes, record.dataBytes});
        at += Padded(sizeof(record) + record.pathBytes + record.dataBytes);
    }
    return changes;
}

bool WriteNewFile(const std::string& path, const uint8_t* data, size_t size) {
    HandleOwner file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    return size == 0 || (WriteFile(file.get(), data, static_cast<DWORD>(size), &written, nullptr) &&
                         written == size);
}

}  // namespace

bool FileJournal::Write(const std::string& path, const void* data, size_t size) {
    return Add(JournalOp::kWrite, path, data, size);
}

bool FileJournal::Replace(const std::string& path, const void* data, size_t size) {
    return Add(JournalOp::kReplace, path, data, size);
}

bool FileJournal::Append(const std::string& path, const std::string& text) {
    return Add(JournalOp::kAppend, path, text.data(), text.size());
}

bool FileJournal::Remove(const std::string& path) {
    return Add(JournalOp::kRemove, path, nullptr, 0);
}

bool FileJournal::RemoveFilesIn(const std::string& folder) {
    return Add(JournalOp::kRemoveFilesIn, folder, nullptr, 0);
}

bool FileJournal::Add(JournalOp op, const std::string& path, const void* data, size_t size) {
    size_t bytes = Padded(sizeof(JournalRecord) + path.size() + size);
    bool flushed = true;
    if (*used_ + bytes > capacity_) {
        flushed = Flush();
    }
    if (*used_ + bytes > capacity_) {
        // Larger than the whole area: carried out at once, after what was
        // there before it.
        return Carry(op, path, static_cast<const uint8_t*>(data), size) && flushed;
    }
    JournalRecord record{static_cast<uint32_t>(op), static_cast<uint32_t>(path.size()),
                         static_cast<uint32_t>(size)};
    uint8_t* at = area_ + *used_;
    memcpy(at, &record, sizeof(record));
    memcpy(at + sizeof(record), path.data(), path.size());
    if (size > 0) {
        memcpy(at + sizeof(record) + path.size(), data, size);
    }
    // The record counts only once it is whole.
    MemoryBarrier();
    *used_ += static_cast<uint32_t>(bytes);
    return flushed;
}

Pending FileJournal::Find(const std::string& path, Bytes* data) const {
    std::string key = Lower(path);
    std::string parent = Parent(key);
    Pending found = Pending::kNone;
    for (const Change& change : Changes(area_, *used_)) {
        std::string changed = Lower(change.path);
        switch (change.op) {
            case JournalOp::kWrite:
            case JournalOp::kReplace:
                if (changed == key) {
                    found = Pending::kPresent;
                    data->assign(change.data, change.data + change.size);
                }
                break;
            case JournalOp::kAppend:
                break;
            case JournalOp::kRemove:
                if (changed == key) {
                    found = Pending::kRemoved;
                }
                break;
            case JournalOp::kRemoveFilesIn:
                if (changed == parent) {
                    found = Pending::kRemoved;
                }
                break;
        }
    }
    if (found != Pending::kPresent) {
        data->clear();
    }
    return found;
}

bool FileJournal::Flush() {
    std::vector<Change> changes = Changes(area_, *used_);
    // A file written, appended to or removed and later written whole or
    // removed again needs only the later change.
    std::vector<bool> needed(changes.size(), true);
    std::set<std::string> laterWhole;
    std::set<std::string> laterFolders;
    for (size_t i = changes.size(); i-- > 0;) {
        const Change& change = changes[i];
        std::string key = Lower(change.path);
        switch (change.op) {
            case JournalOp::kWrite:
            case JournalOp::kReplace:
            case JournalOp::kAppend:
                needed[i] = !laterWhole.count(key) && !laterFolders.count(Parent(key));
                if (change.op != JournalOp::kAppend) {
                    laterWhole.insert(key);
                }
                break;
            case JournalOp::kRemove:
                laterWhole.insert(key);
                break;
            case JournalOp::kRemoveFilesIn:
                laterFolders.insert(key);
                break;
        }
    }
    bool ok = true;
    // Lines appended one after the other to one file go in one write.
    std::string appendPath;
    std::string appended;
    auto appendNow = [&] {
        if (!appended.empty()) {
            ok = Carry(JournalOp::kAppend, appendPath,
                       reinterpret_cast<const uint8_t*>(appended.data()), appended.size()) &&
                 ok;
        }
        appended.clear();
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        const Change& change = changes[i];
        if (!needed[i]) {
            continue;
        }
        if (change.op == JournalOp::kAppend) {
            if (change.path != appendPath) {
                appendNow();
                appendPath = change.path;
            }
            appended.append(reinterpret_cast<const char*>(change.data), change.size);
            continue;
        }
        appendNow();
        ok = Carry(change.op, change.path, change.data, change.size) && ok;
    }
    appendNow();
    *used_ = 0;
    return ok;
}

bool FileJournal::Carry(JournalOp op, const std::string& path, const uint8_t* data,
                        size_t size) const {
    std::string full = folder_ + "\\" + path;
    switch (op) {
        case JournalOp::kWrite:
            return WriteNewFile(full, data, size) ||
                   (EnsureFolder(Parent(full)) && WriteNewFile(full, data, size));
        case JournalOp::kReplace:
            return EnsureFolder(Parent(full)) && WriteWholeFile(full, data, size);
        case JournalOp::kAppend:
            return AppendTextFile(full, std::string(reinterpret_cast<const char*>(data), size));
        case JournalOp::kRemove:
            return RemoveFile(full);
        case JournalOp::kRemoveFilesIn:
            sim::RemoveFilesIn(full);
            return true;
    }
    return false;
}

}  // namespace sim
