#pragma once
// Values the outside relies on: the lines the program writes to the debugger
// (OutputDebugString). Support tools that watch a machine's debugger output
// match these texts, so none of them may change.

namespace debug_line {

// An identification attempt after an arrival or a resume found no scanner.
constexpr char kIdentifyRetry[] = "GetMachineID() retry\n";
// A command could not get the event its completion is signalled with.
constexpr char kCompletionEventFailed[] = "[SCSI] SCSIComplete10 Create Event Fail\n";
// The transport's worker was woken with nothing posted.
constexpr char kWokenWithoutRequest[] = "Warning !!! Invalid Call!\n";
// The settings folder's access list could not be widened.
constexpr char kFolderAccessUnchanged[] =
    "Tavrin: the settings folder's access list could not be changed; it is left as it is\n";

}  // namespace debug_line
