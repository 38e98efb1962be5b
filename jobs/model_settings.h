#pragma once
// The settings read and saved again when the scanner's model type changes:
// a new model may change which keys the settings file gets.

struct ModelSettings {
    bool read;           // false: the read failed and has been reported
    bool saved;          // false: the panel gets no job list
    bool switchChanged;  // the custom job switch changed: the window's texts follow it
};

// Reads the settings again and saves them. A failing read is reported (main
// code "2001", detail "1001"); a failing save is not, as the push that
// follows leaves out the job list instead.
ModelSettings RefreshSettingsForModel();
