#pragma once
// The program started for a button event: the utility for the utility event,
// the job file's application with the event token and the model name in the
// standard mode, or the selected job's own program in custom job mode.

#include <windows.h>

#include <string>

#include "settings/job_table.h"
#include "settings/settings.h"
#include "device/event_number.h"
#include "models/model_types.h"

// Appends the token that follows "/eid " for the event in this button mode.
// Some pairs append nothing and still succeed; false for events that have no
// token (the utility, set job without a job, numbers outside the tables).
bool AppendEventToken(EventNumber eventNumber, WORD buttonMode, std::string& parameters);

// The job of the table that a custom-job event selects.
struct CustomJobChoice {
    int group = 0;           // 1 to 10
    int job = 0;             // 1 to 10
    bool longPress = false;  // the long-press (or job-set) program and parameters
};

// Which job serves the event on this panel class in this button mode; false
// when the event selects none.
bool SelectCustomJob(EventNumber eventNumber, WORD buttonMode, PanelClass panel,
                     CustomJobChoice& choice);

// The selected job's program and parameters, and its tag for the failure
// message ("G1-3=path parameters", "LG2-10=..."). False when no job is
// selected or its program path is empty.
bool LookupCustomJob(EventNumber eventNumber, WORD buttonMode, PanelClass panel,
                     const JobTable& table, std::string& path, std::string& parameters,
                     std::string& tag);

// Starts a program, not waited for, in a normal window with its own folder as
// the current folder (3, no such folder, when the path does not fit a path
// buffer). It is named to the system apart from its command line, on which
// its path is quoted, so neither a path with spaces nor the parameters can
// start another program. Returns a value above 32 when it started, else the
// failure as the shell reports it (2 no such file, 3 no such folder, 5 access
// denied, 11 not a program).
int StartProgram(const std::string& path, const std::string& parameters);

// What a launch reads, as its caller holds it: the settings (the button mode
// and the custom job switch as last read), the job table with the
// application path, and the connected scanner's model type, whose panel
// class selects a custom job.
struct LaunchSetup {
    const SettingsState& settings;
    const JobsState& jobs;
    ModelType currentModel;
};

// Starts the program for the pending event (eventNumber, modelType) from
// what setup holds. True when a program started, when there was nothing to
// start, or when the failure has been shown; false only when the standard
// mode's program could not be started (the detail code then says why). An
// event 20 is served as 2001 outside custom job mode, and eventNumber keeps it.
bool LaunchForEvent(EventNumber& eventNumber, ModelType modelType, const LaunchSetup& setup);
