#pragma once
// The job list read from the job file (ScanButton.ini): group and job names
// with the labels the panel shows, which jobs are enabled, and in custom job
// mode each job's own program. The file belongs to companion programs; it is
// only read here. Its format is described in settings/job_file.md, with what
// a button event starts.

#include <windows.h>

#include <string>

#include "frame/fixed_path.h"
#include "models/model_types.h"

enum JobState : int { kJobEnabled = 2, kJobDisabled = 3 };

constexpr int kJobGroups = 10;
constexpr int kJobsPerGroup = 10;

// One group; job m (1 to 10) is index m - 1.
struct JobGroup {
    int groupNumber = 0;     // 1 to 10; 0 until loaded
    std::string groupText;   // the group's panel line
    std::string groupLabel;  // G01 to G10, or G:01 to G:10 on the colon panels
    int jobState[kJobsPerGroup] = {kJobDisabled, kJobDisabled, kJobDisabled, kJobDisabled,
                                   kJobDisabled, kJobDisabled, kJobDisabled, kJobDisabled,
                                   kJobDisabled, kJobDisabled};
    std::string jobText[kJobsPerGroup];
    std::string jobLabel[kJobsPerGroup];  // J01 to J10, or J:01 to J:10
    // Custom job mode only: programs and parameters for the short press (or
    // job execute) and the long press (or job set).
    std::string jobPath[kJobsPerGroup];
    std::string jobParam[kJobsPerGroup];
    std::string jobPathLong[kJobsPerGroup];
    std::string jobParamLong[kJobsPerGroup];
};

struct JobTable {
    JobGroup groups[kJobGroups];  // group n (1 to 10) is index n - 1
};

struct JobsState {
    JobTable table;
    // Program started for button events in the standard mode; empty until
    // the first load.
    PathBuffer applicationPath = "";
};

// The process's job table and application path.
JobsState& Jobs();

// Sections and keys of the job file.
constexpr char kApplicationSection[] = "Application";
constexpr char kApplicationPathKey[] = "Path";
constexpr char kGroupSection[] = "LCD Group";
constexpr char kEnableSection[] = "LCD Enable";
constexpr char kJobSection[] = "LCD Job";
// The four custom-job keys of every job (Path_G2-3, Param_G2-3, Path_LG2-3,
// Param_LG2-3) live in a section of their own next to the other job sections.
constexpr char kCustomJobSection[] = "LCD Custom Job";

// Empties every group and job: no names, labels or programs, every job
// disabled. The application path is left alone.
void ResetJobTable();

// Rebuilds the table and the application path from the job file for the
// current model type and mode. Missing files, sections and keys give empty
// names and paths and disabled jobs. A file that another program holds
// without sharing, or is writing at the moment, is read again after a short
// pause, a few times; when it still cannot be read the table and path stay
// as they were and the result is false.
bool LoadJobTable();

// The same for a given job file, model type and mode, into jobs: what the
// settings push uses, with what its caller passes down.
bool LoadJobTable(const char* file, ModelType model, bool customMode, JobsState& jobs);

// Reads of a busy job file and the pause between them: about half a second
// in all.
constexpr int kJobFileReads = 5;
constexpr DWORD kJobFileReadPauseMs = 100;

// A profile string with an empty default, read through a 512-byte buffer:
// at most 511 characters, the rest is cut.
std::string ReadIniString(const char* section, const char* key, const char* file);
