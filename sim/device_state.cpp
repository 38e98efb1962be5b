#include "sim/device_state.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace sim {

namespace {

constexpr char kGlobalSection[] = "Emulator";
constexpr char kDevicePrefix[] = "Device.";

uint32_t ToNumber(const std::string& text) {
    return static_cast<uint32_t>(strtoul(text.c_str(), nullptr, 10));
}

std::string SenseText(const Sense& sense) {
    char text[16];
    snprintf(text, sizeof(text), "%02x%02x%02x", sense.key, sense.asc, sense.ascq);
    return text;
}

std::string HexText(uint64_t value) {
    char text[24];
    snprintf(text, sizeof(text), "%llx", static_cast<unsigned long long>(value));
    return text;
}

uint64_t HexNumber(const std::string& text) {
    return strtoull(text.c_str(), nullptr, 16);
}

Sense ParseSense(const std::string& text) {
    Sense sense;
    Bytes bytes;
    if (FromHex(text, &bytes) && bytes.size() == 3) {
        sense.key = bytes[0];
        sense.asc = bytes[1];
        sense.ascq = bytes[2];
    }
    return sense;
}

}  // namespace

std::string LowerId(const std::string& id) {
    std::string lower = id;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

std::string ObjectId::Text() const {
    return std::to_string(process) + "." + std::to_string(object);
}

ObjectId ObjectId::Parse(const std::string& text) {
    ObjectId id;
    size_t dot = text.find('.');
    if (dot != std::string::npos) {
        id.process = ToNumber(text.substr(0, dot));
        id.object = ToNumber(text.substr(dot + 1));
    }
    return id;
}

std::string Subscriber::Text() const {
    if (event) {
        return id.Text() + " event " + HexText(event);
    }
    if (window) {
        return id.Text() + " window " + HexText(window) + " " + HexText(message);
    }
    return id.Text();
}

Subscriber Subscriber::Parse(const std::string& text) {
    std::vector<std::string> parts = SplitList(text, ' ');
    Subscriber subscriber;
    if (parts.empty()) {
        return subscriber;
    }
    subscriber.id = ObjectId::Parse(parts[0]);
    if (parts.size() == 3 && parts[1] == "event") {
        subscriber.event = HexNumber(parts[2]);
    } else if (parts.size() == 4 && parts[1] == "window") {
        subscriber.window = HexNumber(parts[2]);
        subscriber.message = static_cast<uint32_t>(HexNumber(parts[3]));
    }
    return subscriber;
}

DeviceState& SimState::Device(const std::string& id) {
    return devices[LowerId(id)];
}

SimState SimState::FromIni(const IniDocument& document) {
    SimState state;
    state.nextCaptureNumber = ToNumber(document.Get(kGlobalSection, "NextCapture", "1"));
    if (state.nextCaptureNumber == 0) {
        state.nextCaptureNumber = 1;
    }
    state.launchKey = document.Get(kGlobalSection, "LaunchKey");
    state.launchClaim = ToNumber(document.Get(kGlobalSection, "LaunchClaim", "0"));
    state.reportedScenario = static_cast<uint32_t>(
        strtoul(document.Get(kGlobalSection, "Reported", "0").c_str(), nullptr, 16));
    for (const IniDocument::Section& section : document.sections()) {
        if (section.name.compare(0, sizeof(kDevicePrefix) - 1, kDevicePrefix) != 0) {
            continue;
        }
        DeviceState& device = state.Device(section.name.substr(sizeof(kDevicePrefix) - 1));
        for (const IniDocument::Entry& entry : section.entries) {
            const std::string& key = entry.key;
            const std::string& value = entry.value;
            if (key == "LockHolder") {
                device.lockHolder = ObjectId::Parse(value);
            } else if (key == "PlugGeneration") {
                device.plugGeneration = ToNumber(value);
            } else if (key == "Sense") {
                device.sense = ParseSense(value);
            } else if (key == "NextImagePart") {
                device.nextImagePart = static_cast<uint8_t>(ToNumber(value));
            } else if (key == "ImageParts") {
                for (const std::string& part : SplitList(value, ',')) {
                    device.imageParts.push_back(ToNumber(part));
                }
            } else if (key.compare(0, 5, "Fault") == 0) {
                size_t bar = value.find('|');
                int number = static_cast<int>(ToNumber(key.substr(5)));
                if (bar != std::string::npos && number > 0) {
                    device.faults[number] =
                        FaultCounter{value.substr(bar + 1), ToNumber(value.substr(0, bar))};
                }
            } else if (key == "Notification") {
                device.notificationGuid = value;
            } else if (key == "NotificationData") {
                FromHex(value, &device.notificationData);
            } else if (key == "Notifications") {
                device.notifications = ToNumber(value);
            } else if (key == "Subscribers") {
                for (const std::string& item : SplitList(value, ',')) {
                    device.subscribers.push_back(Subscriber::Parse(item));
                }
            }
        }
    }
    return state;
}

IniDocument SimState::ToIni() const {
    IniDocument document;
    document.Set(kGlobalSection, "NextCapture", std::to_string(nextCaptureNumber));
    if (!launchKey.empty()) {
        document.Set(kGlobalSection, "LaunchKey", launchKey);
        document.Set(kGlobalSection, "LaunchClaim", std::to_string(launchClaim));
    }
    if (reportedScenario) {
        char text[16];
        snprintf(text, sizeof(text), "%08lx", static_cast<unsigned long>(reportedScenario));
        document.Set(kGlobalSection, "Reported", text);
    }
    for (const auto& item : devices) {
        const DeviceState& device = item.second;
        std::string section = kDevicePrefix + item.first;
        document.Set(section, "PlugGeneration", std::to_string(device.plugGeneration));
        if (!device.lockHolder.empty()) {
            document.Set(section, "LockHolder", device.lockHolder.Text());
        }
        if (device.sense.pending()) {
            document.Set(section, "Sense", SenseText(device.sense));
        }
        if (device.nextImagePart) {
            document.Set(section, "NextImagePart", std::to_string(device.nextImagePart));
        }
        if (!device.imageParts.empty()) {
            std::string parts;
            for (uint32_t part : device.imageParts) {
                parts += (parts.empty() ? "" : ",") + std::to_string(part);
            }
            document.Set(section, "ImageParts", parts);
        }
        for (const auto& fault : device.faults) {
            document.Set(section, "Fault" + std::to_string(fault.first),
                         std::to_string(fault.second.hits) + "|" + fault.second.rule);
        }
        if (!device.notificationGuid.empty()) {
            document.Set(section, "Notification", device.notificationGuid);
            document.Set(section, "NotificationData",
                         ToHex(device.notificationData.data(), device.notificationData.size()));
            document.Set(section, "Notifications", std::to_string(device.notifications));
        }
        if (!device.subscribers.empty()) {
            std::string list;
            for (const Subscriber& subscriber : device.subscribers) {
                list += (list.empty() ? "" : ",") + subscriber.Text();
            }
            document.Set(section, "Subscribers", list);
        }
    }
    return document;
}

}  // namespace sim
