#pragma once
// EventNumber: the program's number for a still-image device event, what
// TransportGetLaunchInfo reports for the event that launched the process.

#include <cstdint>

using EventNumber = uint32_t;

constexpr EventNumber kEventNone = 0;           // no event, or a GUID outside the tables
constexpr EventNumber kEventFeederLoaded = 1;   // paper placed in the feeder
constexpr EventNumber kEventStartStop = 2;      // start/stop button
constexpr EventNumber kEventDeviceArrival = 3;  // notifications only, never a launch
constexpr EventNumber kEventButton1 = 4;
constexpr EventNumber kEventButton1Long = 5;
constexpr EventNumber kEventButton2 = 6;
constexpr EventNumber kEventButton2Long = 7;
constexpr EventNumber kEventButton3 = 8;
constexpr EventNumber kEventButton3Long = 9;
constexpr EventNumber kEventUtility = 10;         // "EVTID_ExecUTY_G00_No00"
constexpr EventNumber kEventSetJobNone = 20;      // "EVTID_SetJob_G00_No00"
constexpr EventNumber kEventExecJobFirst = 1001;  // execute job 1 of group 1
constexpr EventNumber kEventExecJobLast = 1100;
constexpr EventNumber kEventSetJobFirst = 2001;  // set job 1 of group 1
constexpr EventNumber kEventSetJobLast = 2100;

constexpr int kEventJobGroups = 10;
constexpr int kEventJobsPerGroup = 10;

// Job events: group and job count from 1.
constexpr EventNumber ExecJobEvent(int group, int job) {
    return 1000 + kEventJobsPerGroup * (group - 1) + job;
}
constexpr EventNumber SetJobEvent(int group, int job) {
    return 2000 + kEventJobsPerGroup * (group - 1) + job;
}

constexpr bool IsExecJobEvent(EventNumber eventNumber) {
    return eventNumber >= kEventExecJobFirst && eventNumber <= kEventExecJobLast;
}
constexpr bool IsSetJobEvent(EventNumber eventNumber) {
    return eventNumber >= kEventSetJobFirst && eventNumber <= kEventSetJobLast;
}
constexpr bool IsJobEvent(EventNumber eventNumber) {
    return IsExecJobEvent(eventNumber) || IsSetJobEvent(eventNumber);
}

// The launch information buffer: the launching device's driver description
// (ANSI, terminated) or kLaunchInfoError.
constexpr unsigned kLaunchInfoBytes = 128;
constexpr char kLaunchInfoError[] = "error";
