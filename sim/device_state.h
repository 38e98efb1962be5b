#pragma once
// What the scanners keep while the emulator runs, shared by every process:
// the device lock's holder, pending sense data, the position in an image
// upload, fault rule counters, the last device notification and the
// subscribers waiting for one, with where to deliver it to them. Stored in
// "state.ini" in the emulator's folder.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/ini_text.h"
#include "sim/sim_files.h"

namespace sim {

constexpr char kStateFile[] = "state.ini";

struct Sense {
    uint8_t key = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;
    bool pending() const { return key != 0 || asc != 0 || ascq != 0; }
};

// Identifies one IStiDevice object: its process and its number there.
struct ObjectId {
    uint32_t process = 0;
    uint32_t object = 0;
    bool empty() const { return process == 0; }
    bool operator==(const ObjectId& other) const {
        return process == other.process && object == other.object;
    }
    std::string Text() const;
    static ObjectId Parse(const std::string& text);
};

// A device object subscribed to notifications and what it gave to be told
// with: its event handle, or its window and message. The handle values
// belong to the subscriber's process (id.process), sign-extended to 64 bits
// as the system extends a 32-bit process's handles.
struct Subscriber {
    ObjectId id;
    uint64_t event = 0;  // 0: by window
    uint64_t window = 0;
    uint32_t message = 0;
    // "PROCESS.OBJECT event HANDLE" or "PROCESS.OBJECT window HWND MESSAGE",
    // numbers in hexadecimal; a bare id reads as a subscriber with nothing
    // to deliver to.
    std::string Text() const;
    static Subscriber Parse(const std::string& text);
};

struct FaultCounter {
    std::string rule;  // the rule's text: a changed rule counts from zero again
    uint32_t hits = 0;
};

struct DeviceState {
    ObjectId lockHolder;
    uint32_t plugGeneration = 0;  // counts unplugs; device objects of an older one are dead
    Sense sense;
    uint8_t nextImagePart = 0;  // 0: the next image write must be part 1
    std::vector<uint32_t> imageParts;
    std::map<int, FaultCounter> faults;
    std::string notificationGuid;  // empty: no notification yet
    Bytes notificationData;        // 64 bytes
    uint32_t notifications = 0;
    std::vector<Subscriber> subscribers;
};

struct SimState {
    std::map<std::string, DeviceState> devices;  // by lower-case device id
    uint32_t nextCaptureNumber = 1;
    std::string launchKey;  // the [Launch] it belongs to: device and event
    uint32_t launchClaim = 0;
    uint32_t reportedScenario = 0;  // fingerprint of the scenario whose errors were captured

    DeviceState& Device(const std::string& id);
    static SimState FromIni(const IniDocument& document);
    IniDocument ToIni() const;
};

std::string LowerId(const std::string& id);

}  // namespace sim
