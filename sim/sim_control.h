#pragma once
// The emulator's control library, for tests and simctl: it writes the
// scenario and changes it while programs run (sti.dll reads it again on its
// next call), plugs, unplugs and presses buttons, and reads the capture and
// the panel memory. It works on the folder the emulator uses in this process
// (%TAVRIN_SIM_DIR% or "TavrinSim" below the common application-data folder);
// child processes started afterwards inherit the variable. Never part of the
// installed product. Formats: sim/README.md.
//
// Every operation returns false when it could not be done; `error`, when
// given, says why.

#include <string>
#include <vector>

#include "sim/app_launch.h"
#include "sim/capture.h"
#include "sim/scenario.h"

namespace sim {
namespace control {

// The emulator's folder for this process.
bool Folder(std::string* folder);

// Scenario. A scenario that does not parse cleanly is refused and the file
// stays as it was.
bool WriteScenario(const Scenario& scenario, std::string* error = nullptr);
bool WriteScenarioText(const std::string& text, std::string* error = nullptr);
bool ReadScenario(Scenario* scenario, std::string* error = nullptr);
bool ReadScenarioText(std::string* text);
// One key of a device's section ("Offline", "Fault3", "Product", ...); an
// empty value is kept as empty, EraseDeviceValue restores the default.
bool SetDeviceValue(const std::string& device, const std::string& key, const std::string& value,
                    std::string* error = nullptr);
bool EraseDeviceValue(const std::string& device, const std::string& key,
                      std::string* error = nullptr);
// Fault rule `number` (1 to 16); an empty rule removes it.
bool SetFault(const std::string& device, int number, const std::string& rule,
              std::string* error = nullptr);
bool ClearFaults(const std::string& device, std::string* error = nullptr);
// The [Launch] section; an empty device removes it.
bool SetLaunch(const std::string& device, const std::string& event, std::string* error = nullptr);

// Plug and unplug, as the user would: the scenario follows and, with
// `broadcast`, every top-level window gets the system's device-interface
// arrival or removal message for the scanner's USB path.
bool Plug(const std::string& device, bool broadcast, std::string* error = nullptr);
bool Unplug(const std::string& device, bool broadcast, std::string* error = nullptr);
// A device event (key name such as "Button1" or "EVTID_ExecJob_G01_No03", or
// a braced GUID) with up to 64 bytes of notification data: the scanner keeps
// it as its last notification and wakes the device objects subscribed to it.
// When none is subscribed, the service starts what is registered for the
// event (sim/app_launch.h); those programs go to `started` when given.
bool Press(const std::string& device, const std::string& event, const Bytes& data = Bytes(),
           std::string* error = nullptr, std::vector<StartedProgram>* started = nullptr);
// Registers an application with the service under a short name (the
// [Applications] section), or removes it; its command line gets the
// service's switches added when it is started for an event.
bool RegisterApplication(const std::string& name, const std::string& commandLine,
                         std::string* error = nullptr);
bool UnregisterApplication(const std::string& name, std::string* error = nullptr);
// The command-line switches with which the still-image service starts an
// application for an event: "/StiDevice:NAME /StiEvent:{GUID}".
bool LaunchArguments(const std::string& device, const std::string& event, std::string* arguments,
                     std::string* error = nullptr);

// Capture.
bool ClearCapture();
bool ReadCapture(std::vector<CaptureEntry>* entries, bool withData = true);
bool ReadCaptureText(std::string* text);
// Writes the capture lines, data files and panel files still waiting in the
// shared journal to the folder now, for tools that read the folder's files
// while emulator processes run.
bool WritePendingFiles();
// The entries of one kind (and device, when given), in order.
std::vector<CaptureEntry> EntriesOf(const std::vector<CaptureEntry>& entries,
                                    const std::string& kind,
                                    const std::string& device = std::string());

// Panel memory of one scanner: each blob is empty when never written.
struct PanelState {
    Bytes images;  // the parts of the last image upload, concatenated
    std::vector<uint32_t> imageParts;
    int nextImagePart = 0;  // 0: no upload in progress
    Bytes extraImages;
    Bytes jobMap;
    Bytes buttonMode;
    Bytes textPage;
};
bool ReadPanel(const std::string& device, PanelState* panel, std::string* error = nullptr);

// Starts afresh: no scenario, no state, no capture, no panel memory, and the
// registry entries the emulator wrote removed.
bool Reset();

}  // namespace control
}  // namespace sim
