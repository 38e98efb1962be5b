#include "sim/sim_control.h"

#include <windows.h>

#include <dbt.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "sim/device_plug.h"
#include "sim/event_names.h"
#include "sim/notification.h"
#include "sim/panel_store.h"
#include "sim/registry_sync.h"
#include "sim/shared_state.h"
#include "sim/sim_session.h"

namespace sim {
namespace control {

namespace {

// The still-image device interface class, in the arrival message.
constexpr GUID kStillImageInterface = {
    0x6BDD1FC6, 0x810F, 0x11D0, {0xBE, 0xC7, 0x08, 0x00, 0x2B, 0xE2, 0x09, 0x2F}};
constexpr UINT kBroadcastTimeoutMs = 15000;

bool Fail(std::string* error, const std::string& reason) {
    if (error) {
        *error = reason;
    }
    return false;
}

// The device's configuration in the session; null, with the reason, when the
// emulator's folder cannot be used or the scenario has no such device.
const DeviceConfig* FindDevice(Session& session, const std::string& device, std::string* error) {
    if (!session.ok()) {
        Fail(error, "the emulator's folder cannot be used");
        return nullptr;
    }
    const DeviceConfig* config = session.scenario().Find(device);
    if (!config) {
        Fail(error, device + " is not a device of the scenario");
    }
    return config;
}

std::string JoinErrors(const std::vector<std::string>& errors) {
    std::string text;
    for (const std::string& error : errors) {
        text += (text.empty() ? "" : "; ") + error;
    }
    return text;
}

// Replaces the scenario with `document` if it parses cleanly.
bool Install(Session& session, const IniDocument& document, std::string* error) {
    Scenario scenario;
    std::vector<std::string> errors;
    ParseScenario(document, &scenario, &errors);
    if (!errors.empty()) {
        return Fail(error, JoinErrors(errors));
    }
    session.ReplaceScenario(document);
    return session.Commit() || Fail(error, "the scenario file cannot be written");
}

// Edits one value of a device's section.
bool EditDevice(const std::string& device, const std::string& key, const std::string* value,
                std::string* error) {
    Session session;
    const DeviceConfig* config = FindDevice(session, device, error);
    if (!config) {
        return false;
    }
    if (!IsDeviceKey(key)) {
        return Fail(error, key + " is not a device key");
    }
    IniDocument document = session.scenarioDocument();
    if (value) {
        document.Set(DeviceSection(config->id), key, *value);
    } else {
        document.Erase(DeviceSection(config->id), key);
    }
    return Install(session, document, error);
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// Sends the system's device-interface message to every top-level window, as
// the system does for windows registered for the still-image class.
void BroadcastDeviceChange(const std::string& path, bool arrival) {
    std::vector<uint8_t> record(
        std::max(sizeof(DEV_BROADCAST_DEVICEINTERFACE_A),
                 offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, dbcc_name) + path.size() + 1),
        0);
    auto* header = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_A*>(record.data());
    header->dbcc_size = static_cast<DWORD>(record.size());
    header->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    header->dbcc_classguid = kStillImageInterface;
    memcpy(header->dbcc_name, path.c_str(), path.size() + 1);

    std::vector<HWND> windows;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows) {
        DWORD_PTR result = 0;
        SendMessageTimeoutA(window, WM_DEVICECHANGE,
                            arrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                            reinterpret_cast<LPARAM>(record.data()), SMTO_ABORTIFHUNG,
                            kBroadcastTimeoutMs, &result);
    }
}

bool ChangePlug(const std::string& device, bool plug, bool broadcast, std::string* error) {
    std::string path;
    {
        Session session;
        const DeviceConfig* config = FindDevice(session, device, error);
        if (!config) {
            return false;
        }
        path = config->DevicePath();
        if (config->plugged != plug) {
            if (plug) {
                PlugDevice(session, *config, "control");
            } else {
                UnplugDevice(session, *config, "control");
            }
        }
        if (!session.Commit()) {
            return Fail(error, "the scenario file cannot be written");
        }
    }
    if (broadcast) {
        BroadcastDeviceChange(path, plug);
    }
    return true;
}

void RemoveFolderTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") {
                continue;
            }
            std::string path = folder + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveFolderTree(path);
            } else {
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

}  // namespace

bool Folder(std::string* folder) {
    return SimFolder(folder);
}

bool WriteScenario(const Scenario& scenario, std::string* error) {
    Session session;
    if (!session.ok()) {
        return Fail(error, "the emulator's folder cannot be used");
    }
    return Install(session, ScenarioToIni(scenario), error);
}

bool WriteScenarioText(const std::string& text, std::string* error) {
    Session session;
    if (!session.ok()) {
        return Fail(error, "the emulator's folder cannot be used");
    }
    return Install(session, IniDocument::Parse(text), error);
}

bool ReadScenario(Scenario* scenario, std::string* error) {
    Session session;
    if (!session.ok()) {
        return Fail(error, "the emulator's folder cannot be used");
    }
    *scenario = session.scenario();
    return session.scenarioErrors().empty() || Fail(error, JoinErrors(session.scenarioErrors()));
}

bool ReadScenarioText(std::string* text) {
    std::string folder;
    if (!SimFolder(&folder)) {
        return false;
    }
    FilesHold hold(folder);
    return hold.held() && ReadTextFile(folder + "\\" + kScenarioFile, text);
}

bool SetDeviceValue(const std::string& device, const std::string& key, const std::string& value,
                    std::string* error) {
    return EditDevice(device, key, &value, error);
}

bool EraseDeviceValue(const std::string& device, const std::string& key, std::string* error) {
    return EditDevice(device, key, nullptr, error);
}

bool SetFault(const std::string& device, int number, const std::string& rule, std::string* error) {
    if (number < 1 || number > kMaxFaultRules) {
        return Fail(error, "fault rules are numbered 1 to 16");
    }
    std::string key = "Fault" + std::to_string(number);
    return rule.empty() ? EditDevice(device, key, nullptr, error)
                        : EditDevice(device, key, &rule, error);
}

bool ClearFaults(const std::string& device, std::string* error) {
    for (int number = 1; number <= kMaxFaultRules; ++number) {
        if (!SetFault(device, number, std::string(), error)) {
            return false;
        }
    }
    return true;
}

bool SetLaunch(const std::string& device, const std::string& event, std::string* error) {
    Session session;
    if (!session.ok()) {
        return Fail(error, "the emulator's folder cannot be used");
    }
    IniDocument document = session.scenarioDocument();
    document.RemoveSection(kLaunchSection);
    if (!device.empty()) {
        document.Set(kLaunchSection, "Device", device);
        document.Set(kLaunchSection, "Event", event);
    }
    return Install(session, document, error);
}

bool Plug(const std::string& device, bool broadcast, std::string* error) {
    return ChangePlug(device, true, broadcast, error);
}

bool Unplug(const std::string& device, bool broadcast, std::string* error) {
    return ChangePlug(device, false, broadcast, error);
}

bool Press(const std::string& device, const std::string& event, const Bytes& data,
           std::string* error, std::vector<StartedProgram>* started) {
    std::string guid;
    if (!ResolveEvent(event, &guid)) {
        return Fail(error, event + " is neither an event name nor a GUID");
    }
    if (data.size() > kNotificationDataBytes) {
        return Fail(error, "notification data holds at most 64 bytes");
    }
    std::vector<Subscriber> wake;
    {
        Session session;
        const DeviceConfig* config = FindDevice(session, device, error);
        if (!config) {
            return false;
        }
        if (!config->plugged) {
            return Fail(error, device + " is unplugged");
        }
        PostNotification(session, *config, guid, data, &wake);
        // Subscribers intercept the event; otherwise the service launches.
        if (wake.empty()) {
            LaunchForEvent(session, *config, guid, nullptr, LaunchRequest::kPress, data, started);
        }
        if (!session.Commit()) {
            return Fail(error, "the state file cannot be written");
        }
    }
    WakeSubscribers(wake);
    return true;
}

bool RegisterApplication(const std::string& name, const std::string& commandLine,
                         std::string* error) {
    Session session;
    if (!session.ok()) {
        return Fail(error, "the emulator's folder cannot be used");
    }
    IniDocument document = session.scenarioDocument();
    document.Set(kApplicationsSection, name, commandLine);
    return Install(session, document, error);
}

bool UnregisterApplication(const std::string& name, std::string* error) {
    Session session;
    if (!session.ok()) {
        return Fail(error, "the emulator's folder cannot be used");
    }
    if (!session.scenario().FindApplication(name)) {
        return Fail(error, name + " is not registered");
    }
    IniDocument document = session.scenarioDocument();
    document.Erase(kApplicationsSection, name);
    return Install(session, document, error);
}

bool LaunchArguments(const std::string& device, const std::string& event, std::string* arguments,
                     std::string* error) {
    std::string guid;
    if (!ResolveEvent(event, &guid)) {
        return Fail(error, event + " is neither an event name nor a GUID");
    }
    Session session;
    const DeviceConfig* config = FindDevice(session, device, error);
    if (!config) {
        return false;
    }
    *arguments = "/StiDevice:" + config->internalName + " /StiEvent:" + guid;
    return true;
}

bool ClearCapture() {
    Session session;
    if (!session.ok()) {
        return false;
    }
    sim::ClearCapture(session.journal(), &session.state());
    return session.Commit();
}

bool ReadCapture(std::vector<CaptureEntry>* entries, bool withData) {
    std::string folder;
    if (!SimFolder(&folder)) {
        return false;
    }
    FilesHold hold(folder);
    if (!hold.held()) {
        return false;
    }
    hold.shared()->journal().Flush();
    return ReadCapture(folder, entries, withData);
}

bool ReadCaptureText(std::string* text) {
    std::string folder;
    if (!SimFolder(&folder)) {
        return false;
    }
    FilesHold hold(folder);
    if (!hold.held()) {
        return false;
    }
    hold.shared()->journal().Flush();
    if (!ReadTextFile(folder + "\\" + kCaptureFile, text)) {
        text->clear();
    }
    return true;
}

bool WritePendingFiles() {
    std::string folder;
    if (!SimFolder(&folder)) {
        return false;
    }
    FilesHold hold(folder);
    return hold.held() && hold.shared()->journal().Flush();
}

std::vector<CaptureEntry> EntriesOf(const std::vector<CaptureEntry>& entries,
                                    const std::string& kind, const std::string& device) {
    std::vector<CaptureEntry> found;
    for (const CaptureEntry& entry : entries) {
        if (entry.kind == kind && (device.empty() || SameName(entry.device, device))) {
            found.push_back(entry);
        }
    }
    return found;
}

bool ReadPanel(const std::string& device, PanelState* panel, std::string* error) {
    Session session;
    const DeviceConfig* config = FindDevice(session, device, error);
    if (!config) {
        return false;
    }
    *panel = PanelState();
    const DeviceState& state = session.StateOf(config->id);
    panel->imageParts = state.imageParts;
    panel->nextImagePart = state.nextImagePart;
    const std::string& folder = session.folder();
    ReadPanelBlob(folder, config->id, PanelBlob::kImages, &panel->images);
    ReadPanelBlob(folder, config->id, PanelBlob::kExtra, &panel->extraImages);
    ReadPanelBlob(folder, config->id, PanelBlob::kJobMap, &panel->jobMap);
    ReadPanelBlob(folder, config->id, PanelBlob::kButtonMode, &panel->buttonMode);
    ReadPanelBlob(folder, config->id, PanelBlob::kTextPage, &panel->textPage);
    return true;
}

bool Reset() {
    std::string folder;
    if (!SimFolder(&folder)) {
        return false;
    }
    {
        FilesHold hold(folder);
        if (!hold.held()) {
            return false;
        }
        hold.shared()->journal().Discard();
        RemoveFile(folder + "\\" + kScenarioFile);
        RemoveFile(folder + "\\" + kStateFile);
        RemoveFile(folder + "\\" + kCaptureFile);
        RemoveFolderTree(folder + "\\" + kCaptureFolder);
        RemoveFolderTree(folder + "\\panel");
    }
    return RemoveRegistryEntries();
}

}  // namespace control
}  // namespace sim
