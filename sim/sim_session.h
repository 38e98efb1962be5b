#pragma once
// One transaction on the emulator's files: it holds the files lock, reads
// the scenario (parsed again only when its text changed, and then the
// registry entries follow it) and the scanners' state, and at its end writes
// back what changed. Every call into the emulator runs inside one session, so
// processes and threads see each other's changes in a fixed order.

#include <memory>
#include <string>
#include <vector>

#include "sim/capture.h"
#include "sim/device_state.h"
#include "sim/scenario.h"

namespace sim {

class FilesHold;
class SharedState;

// Time this process spent in sessions (the emulator's own work: the files
// lock, the files and what the scanners do), outermost sessions only.
struct SessionTime {
    long long sessions = 0;
    long long microseconds = 0;
};
SessionTime TimeInSessions();

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // False when the emulator's folder or its lock cannot be had; nothing
    // else may be used then.
    bool ok() const { return ok_; }
    const std::string& folder() const { return folder_; }

    const Scenario& scenario() const { return scenario_; }
    const std::vector<std::string>& scenarioErrors() const { return errors_; }
    const IniDocument& scenarioDocument() const { return document_; }
    // Edits one scenario value (written back at the end of the session).
    void SetScenarioValue(const std::string& section, const std::string& key,
                          const std::string& value);
    void EraseScenarioValue(const std::string& section, const std::string& key);
    void ReplaceScenario(const IniDocument& document);

    SimState& state() { return state_; }
    DeviceState& StateOf(const std::string& deviceId) { return state_.Device(deviceId); }

    // The file changes waiting to be carried out.
    FileJournal& journal();

    // Appends to the capture; false when it could not be written.
    bool Record(CaptureEntry entry);

    // Writes the changes now; the destructor does it otherwise.
    bool Commit();

private:
    void Reparse();

    bool ok_ = false;
    std::string folder_;
    std::unique_ptr<FilesHold> hold_;
    IniDocument document_;
    std::string scenarioText_;
    bool scenarioEdited_ = false;
    Scenario scenario_;
    std::vector<std::string> errors_;
    SharedState* shared_ = nullptr;
    SimState state_;
    std::string stateText_;
    bool committed_ = false;
    LONGLONG startedAt_ = 0;  // performance counter; 0 in a nested session
};

}  // namespace sim
