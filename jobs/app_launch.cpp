#include "jobs/app_launch.h"

#include <vector>

#include "settings/settings.h"
#include "frame/fixed_path.h"
#include "frame/owners.h"
#include "frame/support_log.h"
#include "texts/coded_message.h"
#include "texts/language.h"
#include "texts/text_keys.h"
#include "device/event_number.h"
#include "models/scanner_models.h"

namespace {

// Detail codes of a launch that failed: the utility's path has no room for
// its file name, or the shell's error number of a start, as "00" and the
// number (0 to 32).
constexpr char kUtilityPathTooLong[] = "0001";
// The utility's key is named after the product name of the system language's
// file; without it the key looked for lacks its name.
constexpr char kProductNameMissing[] = "0008";

std::string ShellErrorDetail(int shellError) {
    return "00" + std::to_string(shellError);
}

// The shell's results: above 32 success, else the reason.
constexpr int kShellStarted = 33;
constexpr int kShellLastError = 32;
constexpr int kShellBadFormat = ERROR_BAD_FORMAT;
constexpr int kShellNoFolder = ERROR_PATH_NOT_FOUND;

constexpr char kEventSwitch[] = "/eid ";
constexpr char kModelSwitch[] = " /sid ";
constexpr char kUtilityKeyRoot[] = "SOFTWARE\\Orlentex\\";
constexpr char kUtilityKeyVersion[] = "\\1.00.000";
constexpr char kUtilityProgram[] = "\\UserUtility.exe";

// Tokens of the single events by EventNumber 0 to 9; "" appends nothing.
constexpr const char* kOnePushTokens[] = {"", "", "SB", "", "B1", "LB1", "B2", "LB2", "B3", "LB3"};
constexpr const char* kTouchFreeTokens[] = {"", "FL", "", "", "", "LB1", "", "LB2", "", "LB3"};
constexpr EventNumber kSingleEvents = 10;

bool IsLongPressEvent(EventNumber eventNumber) {
    switch (eventNumber) {
        case kEventButton1Long:
        case kEventButton2Long:
        case kEventButton3Long:
        case kEventSetJobNone:
            return true;
    }
    return IsSetJobEvent(eventNumber);
}

// Job events count group and job from 1, jobs fastest.
CustomJobChoice JobOfEvent(EventNumber eventNumber, EventNumber firstEvent) {
    int k = static_cast<int>(eventNumber - firstEvent);
    CustomJobChoice choice;
    choice.group = k / kEventJobsPerGroup + 1;
    choice.job = k % kEventJobsPerGroup + 1;
    return choice;
}

// Models without the job list: the buttons (or the start/stop button) select
// jobs of group 1.
int GroupOneJobOfButton(EventNumber eventNumber, WORD buttonMode, PanelClass panel) {
    if (panel == kPanelNoPushButtons && buttonMode == kOnePush) {
        switch (eventNumber) {
            case kEventButton1:
            case kEventButton1Long:
                return 1;
            case kEventButton2:
            case kEventButton2Long:
                return 2;
            case kEventButton3:
            case kEventButton3Long:
                return 3;
        }
        return 0;
    }
    if (panel == kPanelNoPushButtons && buttonMode == kTouchFree) {
        return eventNumber == kEventFeederLoaded ? 4 : 0;
    }
    if (panel == kPanelNoPushStart && buttonMode == kOnePush) {
        return eventNumber == kEventStartStop ? 1 : 0;
    }
    if (panel == kPanelNoPushStart && buttonMode == kTouchFree) {
        return eventNumber == kEventFeederLoaded ? 2 : 0;
    }
    return 0;
}

// "InstallDir" of the utility's key, followed by the utility's file name.
// False (detail code "0001") when the key, the value or the room is missing.
bool UtilityPath(std::string& path) {
    std::string productName = ProductNameText();
    if (productName.empty()) {
        SetDetailCode(kProductNameMissing);
    }
    std::string keyPath = kUtilityKeyRoot + productName + kUtilityKeyVersion;
    PathBuffer program;
    if (!GetInstallDir(keyPath.c_str(), program)) {
        return false;
    }
    if (!PathAppend(program, kUtilityProgram)) {
        SetDetailCode(kUtilityPathTooLong);
        return false;
    }
    path = program;
    return true;
}

// The standard mode's program and parameters; false when there is nothing to
// start.
bool StandardLaunch(EventNumber eventNumber, ModelType modelType, WORD buttonMode,
                    const JobsState& jobs, std::string& path, std::string& parameters) {
    path = jobs.applicationPath;
    if (path.empty()) {
        return false;
    }
    parameters = kEventSwitch;
    if (!AppendEventToken(eventNumber, buttonMode, parameters)) {
        return false;
    }
    parameters += kModelSwitch;
    parameters += ScannerModelName(modelType);
    return true;
}

void ShowProgramFailed(const std::string& tag) {
    ShowErrorText(text_key::kProgramExeFailed, "\n\n" + tag);
    ClearMessageShown();
}

}  // namespace

bool AppendEventToken(EventNumber eventNumber, WORD buttonMode, std::string& parameters) {
    if (IsExecJobEvent(eventNumber)) {
        parameters += "GB" + std::to_string(eventNumber - 1000);
        return true;
    }
    if (IsSetJobEvent(eventNumber)) {
        parameters += "LGB" + std::to_string(eventNumber - 2000);
        return true;
    }
    if (eventNumber >= kSingleEvents) {
        return false;
    }
    if (buttonMode == kOnePush) {
        parameters += kOnePushTokens[eventNumber];
    } else if (buttonMode == kTouchFree) {
        parameters += kTouchFreeTokens[eventNumber];
    }
    return true;
}

bool SelectCustomJob(EventNumber eventNumber, WORD buttonMode, PanelClass panel,
                     CustomJobChoice& choice) {
    switch (panel) {
        case kPanelImages128:
        case kPanelImages104:
        case kPanelDrawnOnly:
        case kPanelText:
            if (IsExecJobEvent(eventNumber)) {
                choice = JobOfEvent(eventNumber, kEventExecJobFirst);
            } else if (IsSetJobEvent(eventNumber)) {
                choice = JobOfEvent(eventNumber, kEventSetJobFirst);
            } else {
                return false;
            }
            break;
        case kPanelNoPushButtons:
        case kPanelNoPushStart: {
            int job = GroupOneJobOfButton(eventNumber, buttonMode, panel);
            if (job == 0) {
                return false;
            }
            choice = CustomJobChoice{1, job, false};
            break;
        }
        default:
            return false;
    }
    choice.longPress = IsLongPressEvent(eventNumber);
    return true;
}

bool LookupCustomJob(EventNumber eventNumber, WORD buttonMode, PanelClass panel,
                     const JobTable& table, std::string& path, std::string& parameters,
                     std::string& tag) {
    CustomJobChoice choice;
    if (!SelectCustomJob(eventNumber, buttonMode, panel, choice)) {
        return false;
    }
    const JobGroup& group = table.groups[choice.group - 1];
    int index = choice.job - 1;
    path = choice.longPress ? group.jobPathLong[index] : group.jobPath[index];
    if (path.empty()) {
        return false;
    }
    parameters += choice.longPress ? group.jobParamLong[index] : group.jobParam[index];
    tag = std::string(choice.longPress ? "L" : "") + "G" + std::to_string(choice.group) + "-" +
          std::to_string(choice.job) + "=" + path + " " + parameters;
    return true;
}

int StartProgram(const std::string& path, const std::string& parameters) {
    // The program runs in its own folder, as the shell starts a program from
    // its shortcut; a path without a folder runs in ours.
    PathBuffer folder = "";
    if (!PathCopy(folder, path.c_str())) {
        return kShellNoFolder;
    }
    // A folder that does not exist leaves the start to report the missing
    // program as such.
    DWORD attributes = CutAfterLastBackslash(folder) ? GetFileAttributesA(folder) : 0;
    bool hasFolder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    std::string line = "\"" + path + "\"";
    if (!parameters.empty()) {
        line += " " + parameters;
    }
    std::vector<char> commandLine(line.begin(), line.end());
    commandLine.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        hasFolder ? folder : nullptr, &startup, &started)) {
        // The shell's own results stop at 32; it reports anything beyond as
        // "not a program".
        DWORD error = GetLastError();
        LogLine("start %s: failed, error %lu", line.c_str(), error);
        return error <= kShellLastError ? static_cast<int>(error) : kShellBadFormat;
    }
    HandleOwner thread(started.hThread);
    HandleOwner process(started.hProcess);
    LogLine("start %s: started, process %lu", line.c_str(), started.dwProcessId);
    return kShellStarted;
}

bool LaunchForEvent(EventNumber& eventNumber, ModelType modelType, const LaunchSetup& setup) {
    if (!ScannerModelName(modelType)) {
        LogLine("button event %d: scanner %d is no known model, nothing started", eventNumber,
                modelType);
        return true;
    }
    const bool customMode = setup.settings.customJobsEnabled == 1;
    if (setup.settings.customJobsEnabled == 0 && eventNumber == kEventSetJobNone) {
        eventNumber = SetJobEvent(1, 1);
    }
    const WORD buttonMode = setup.settings.record.Setting;
    std::string path;
    std::string parameters;
    std::string tag;
    if (eventNumber == kEventUtility) {
        // The utility serves every button mode and both job modes.
        if (!UtilityPath(path)) {
            LogLine("button event %d: the utility is not installed, nothing started", eventNumber);
            return true;
        }
    } else if (buttonMode != kOnePush && buttonMode != kTouchFree) {
        LogLine("button event %d: button mode %u starts nothing", eventNumber, buttonMode);
        return true;
    } else if (customMode) {
        PanelClass panel = PanelClassOf(setup.currentModel);
        if (!LookupCustomJob(eventNumber, buttonMode, panel, setup.jobs.table, path, parameters,
                             tag)) {
            LogLine("button event %d: no custom job with a program, nothing started", eventNumber);
            return true;
        }
    } else if (!StandardLaunch(eventNumber, modelType, buttonMode, setup.jobs, path, parameters)) {
        LogLine("button event %d: no program for it in the job file, nothing started", eventNumber);
        return true;
    }

    int result = StartProgram(path, parameters);
    if (result > kShellLastError) {
        return true;
    }
    if (customMode) {
        ShowProgramFailed(tag);
        return true;
    }
    SetDetailCode(ShellErrorDetail(result).c_str());
    return false;
}
