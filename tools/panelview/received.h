#pragma once
// The panel as the scanner received it: the emulator's panel memory of one
// scanner (images.bin, extra.bin, jobmap.bin, buttonmode.bin, textpage.bin)
// unpacked and drawn into a PNG, with the job map and the button mode
// spelled out.

#include <string>

// folder: the scanner's panel memory folder. 0 on success.
int DrawReceived(const std::string& folder, const std::string& output);
