#include "settings/job_table.h"

#include <windows.h>

#include <cstdio>
#include <optional>
#include <utility>

#include "settings/settings.h"
#include "frame/owners.h"
#include "frame/profile_section.h"
#include "models/model_types.h"

namespace {

constexpr DWORD kIniValueBytes = 512;
constexpr int kEnabledValue = 1;
constexpr int kEnableDefault = 3;

// The panels with their own label column show the name alone; the others show
// label, space, name on one line.
bool ShowsNameAlone(PanelClass panel) {
    return panel == kPanelImages104 || panel == kPanelDrawnOnly || panel == kPanelText;
}

// "G" or "J", a colon on the colon panels, two digits up to 9 and then 10.
std::string BuildLabel(char letter, int number, bool colon) {
    char label[8];
    std::snprintf(label, sizeof(label), "%c%s%02d", letter, colon ? ":" : "", number);
    return label;
}

std::string BuildLine(const std::string& label, const std::string& name, PanelClass panel) {
    return ShowsNameAlone(panel) ? name : label + " " + name;
}

// Key names carry no leading zeros: G1, G10, G1-1, G10-10.
std::string GroupKey(int group) {
    return "G" + std::to_string(group);
}

std::string JobKey(int group, int job) {
    return GroupKey(group) + "-" + std::to_string(job);
}

// A cut path could start a different program: a value that does not fit the
// 260-byte field leaves the path empty.
void LoadApplicationPath(const char* file, PathBuffer& path) {
    std::string value =
        ProfileSection(kApplicationSection, file).String(kApplicationPathKey, kIniValueBytes);
    if (!PathCopy(path, value.c_str())) {
        path[0] = '\0';
    }
}

void LoadCustomJob(JobGroup& group, int index, const std::string& key,
                   const ProfileSection& custom) {
    group.jobPath[index] = custom.String(("Path_" + key).c_str(), kIniValueBytes);
    group.jobParam[index] = custom.String(("Param_" + key).c_str(), kIniValueBytes);
    group.jobPathLong[index] = custom.String(("Path_L" + key).c_str(), kIniValueBytes);
    group.jobParamLong[index] = custom.String(("Param_L" + key).c_str(), kIniValueBytes);
}

// The job file as one read finds it: whether it is there, its size and its
// last write. Two equal stamps around a read mean nobody wrote in between.
struct JobFileStamp {
    bool exists = false;
    ULONGLONG size = 0;
    FILETIME written = {};

    bool operator==(const JobFileStamp& other) const {
        return exists == other.exists && size == other.size &&
               CompareFileTime(&written, &other.written) == 0;
    }
};

JobFileStamp StampOf(const char* file) {
    JobFileStamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExA(file, GetFileExInfoStandard, &data)) {
        stamp.exists = true;
        stamp.size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        stamp.written = data.ftLastWriteTime;
    }
    return stamp;
}

// Opening the file for reading while refusing to share writing fails when
// another program has it open for writing (a rewrite in progress) or holds
// it without sharing; the profile functions would read such a file as
// empty. The handle is closed at once so that writers are not kept out.
bool IsBeingWritten(const char* file) {
    HANDLE opened = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    }
    HandleOwner handle(opened);
    return false;
}

// One read of the whole file into loaded; false when the file was busy or
// changed while it was read.
bool ReadJobFile(const char* file, ModelType model, bool customMode, JobsState& loaded) {
    if (IsBeingWritten(file)) {
        return false;
    }
    JobFileStamp before = StampOf(file);
    LoadApplicationPath(file, loaded.applicationPath);
    PanelClass panel = PanelClassOf(model);
    bool colon = UsesSmallPanel(panel);
    const ProfileSection groups(kGroupSection, file);
    const ProfileSection jobs(kJobSection, file);
    // Each mode reads only its own section.
    std::optional<ProfileSection> enable;
    std::optional<ProfileSection> custom;
    if (customMode) {
        custom.emplace(kCustomJobSection, file);
    } else {
        enable.emplace(kEnableSection, file);
    }

    for (int n = 1; n <= kJobGroups; ++n) {
        JobGroup& group = loaded.table.groups[n - 1];
        group.groupNumber = n;
        group.groupLabel = BuildLabel('G', n, colon);
        group.groupText =
            BuildLine(group.groupLabel, groups.String(GroupKey(n).c_str(), kIniValueBytes), panel);
        for (int m = 1; m <= kJobsPerGroup; ++m) {
            int index = m - 1;
            std::string key = JobKey(n, m);
            if (!customMode) {
                UINT state = enable->Int(key.c_str(), kEnableDefault);
                group.jobState[index] = state == kEnabledValue ? kJobEnabled : kJobDisabled;
            }
            group.jobLabel[index] = BuildLabel('J', m, colon);
            if (customMode) {
                LoadCustomJob(group, index, key, *custom);
            }
            group.jobText[index] =
                BuildLine(group.jobLabel[index], jobs.String(key.c_str(), kIniValueBytes), panel);
            if (customMode) {
                bool hasProgram =
                    !group.jobPath[index].empty() || !group.jobPathLong[index].empty();
                group.jobState[index] = hasProgram ? kJobEnabled : kJobDisabled;
            }
        }
    }
    return StampOf(file) == before && !IsBeingWritten(file);
}

}  // namespace

JobsState& Jobs() {
    static JobsState state;
    return state;
}

std::string ReadIniString(const char* section, const char* key, const char* file) {
    char value[kIniValueBytes] = "";
    GetPrivateProfileStringA(section, key, "", value, sizeof(value), file);
    value[sizeof(value) - 1] = '\0';
    return value;
}

void ResetJobTable() {
    for (JobGroup& group : Jobs().table.groups) {
        group = JobGroup{};
    }
}

bool LoadJobTable() {
    return LoadJobTable(Settings().jobFile, CurrentModelType(), Settings().customJobsEnabled == 1,
                        Jobs());
}

bool LoadJobTable(const char* file, ModelType model, bool customMode, JobsState& jobs) {
    for (int read = 1;; ++read) {
        // Built aside, so that a file that cannot be read leaves the table
        // the last read gave.
        JobsState loaded;
        if (ReadJobFile(file, model, customMode, loaded)) {
            jobs = std::move(loaded);
            return true;
        }
        if (read == kJobFileReads) {
            return false;
        }
        Sleep(kJobFileReadPauseMs);
    }
}
