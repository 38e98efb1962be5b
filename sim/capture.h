#pragma once
// The capture: one line per call the emulated service and scanners received,
// in "capture.txt" in the emulator's folder, and the data of each SCSI command
// in "capture\NNNNNN.bin". A line reads
//
//   NUMBER KIND DEVICE key=value key=value ...
//
// NUMBER counts from 1 since the capture was cleared, DEVICE is the scenario's
// device name ("-" for calls that concern no device), values are escaped
// (%XX for '%', spaces, control and non-ASCII bytes). Nothing in it depends
// on time, process or address, so the same scenario and the same calls give
// the same capture. The kinds and their fields are listed in sim/README.md.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sim/device_state.h"
#include "sim/file_journal.h"
#include "sim/sim_files.h"

namespace sim {

constexpr char kCaptureFile[] = "capture.txt";
constexpr char kCaptureFolder[] = "capture";

struct CaptureEntry {
    uint32_t number = 0;
    std::string kind;
    std::string device = "-";
    std::vector<std::pair<std::string, std::string>> fields;
    bool hasData = false;
    Bytes data;

    CaptureEntry() = default;
    CaptureEntry(const std::string& entryKind, const std::string& deviceId)
        : kind(entryKind), device(deviceId.empty() ? "-" : deviceId) {}

    CaptureEntry& Add(const std::string& key, const std::string& value);
    CaptureEntry& AddHex(const std::string& key, uint32_t value, int digits);
    CaptureEntry& AttachData(const uint8_t* bytes, size_t size);

    bool HasField(const std::string& key) const;
    std::string Field(const std::string& key) const;  // "" when missing
    std::string DataFileName() const;
    std::string Line() const;
    // False when the line is not a capture line.
    static bool ParseLine(const std::string& line, CaptureEntry* entry);
};

// Numbers the entry from the state's counter and adds its data file and line
// to the journal.
bool AppendCapture(FileJournal& journal, SimState* state, CaptureEntry* entry);
// All entries on disk in order; with their data when withData is set.
bool ReadCapture(const std::string& simFolder, std::vector<CaptureEntry>* entries, bool withData);
void ClearCapture(FileJournal& journal, SimState* state);

std::string HexNumber32(uint32_t value);

}  // namespace sim
