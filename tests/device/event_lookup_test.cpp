// The event GUID tables and the lookups from a launch's event name and from a
// notification's GUID to the EventNumber.

#include "device/event_lookup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "device/launch_events.h"

namespace {

// A GUID's braced upper-case text.
std::wstring TextOf(const GUID& guid) {
    wchar_t text[40];
    swprintf(text, 40, L"{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
             static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
             guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
             guid.Data4[6], guid.Data4[7]);
    return text;
}

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text) {
        c = towupper(c);
    }
    return text;
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) {
        c = towlower(c);
    }
    return text;
}

struct NameCase {
    const wchar_t* name;
    EventNumber number;
};

TEST(LaunchNameLookup, FindsEveryEventInAnyLetterCase) {
    const NameCase cases[] = {
        {L"{C00EB795-8C6E-11D2-977A-0000F87A926F}", kEventButton1},
        {L"{c00eb795-8c6e-11d2-977a-0000f87a926f}", kEventButton1},
        {L"{A6C5A715-8C6E-11D2-977A-0000F87A926F}", kEventStartStop},
        {L"{9a64b901-7c1b-4934-94e1-bdaaa61abc3c}", kEventFeederLoaded},
        {L"{C77AE9C5-8C6E-11D2-977A-0000F87A926F}", kEventButton2},
        {L"{C77AE9C6-8C6E-11D2-977A-0000F87A926F}", kEventButton3},
        {L"{64754E07-052F-4B69-A9EB-52F45B9AD273}", kEventButton1Long},
        {L"{670b93e6-6746-4664-b70d-9b7d3b45f0ca}", kEventButton2Long},
        {L"{D256E77B-02C1-4777-842C-2BD9CE64737F}", kEventButton3Long},
        {L"{651F43BE-4B76-40D0-B0AE-49388FCD337B}", kEventUtility},
        // Row 2 as the driver registers it, partly lower case, and in one case.
        {L"{EE796ED2-D03C-41e7-95E5-AFE69119954C}", kEventSetJobNone},
        {L"{EE796ED2-D03C-41E7-95E5-AFE69119954C}", kEventSetJobNone},
        {L"{ee796ed2-d03c-41e7-95e5-afe69119954c}", kEventSetJobNone},
        {L"{C9BD9E1A-AEC8-41F4-88EB-CB15DB6733C3}", 1001},
        {L"{776a1b25-f20c-4ff8-b0e5-a23a9f5fca7f}", 1002},
        {L"{AC76CA72-25C9-4851-8BE8-ACEFE63B4C4D}", 1010},
        {L"{E20C0B34-D67F-45C7-8EEA-0068F156431E}", 1100},
        {L"{E866736E-2756-4FF2-A97E-6247AD4A52D8}", 2001},
        {L"{46AEB497-A3E9-4102-A621-D9DEC6985582}", 2100},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(c.number, EventNumberOfLaunchName(c.name)) << "event name " << c.name;
    }
}

TEST(LaunchNameLookup, GivesNoEventForNamesOutsideTheTables) {
    const wchar_t* names[] = {
        L"{00000000-0000-0000-0000-000000000000}",
        L"{C00EB795-8C6E-11D2-977A-0000F87A9270}",  // one digit off button 1
        L"C00EB795-8C6E-11D2-977A-0000F87A926F",    // no braces
        L"{C00EB795-8C6E-11D2-977A-0000F87A926F} ",
        L"",
        // The device arrival only ever arrives as a notification.
        L"{740D9EE6-70F1-11D1-AD10-00A02438AD48}",
    };
    for (const wchar_t* name : names) {
        EXPECT_EQ(kEventNone, EventNumberOfLaunchName(name)) << "event name \"" << name << "\"";
    }
    EXPECT_EQ(kEventNone, EventNumberOfLaunchName(nullptr));
}

TEST(NotificationLookup, MapsEachGuidValueToItsOwnEvent) {
    for (const DeviceEventRow& event : kDeviceEvents) {
        EXPECT_EQ(event.number, EventNumberOfNotification(event.guid))
            << TextOf(event.guid).c_str();
    }
    for (const LaunchEventRow& row : kLaunchEventTable) {
        EXPECT_EQ(row.number, EventNumberOfNotification(row.guid)) << row.name;
    }
    const GUID outside = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_EQ(kEventNone, EventNumberOfNotification(outside));
}

TEST(NotificationLookup, LongPressesKeepTheirOwnNumbersAndKeys) {
    const GUID button2Long = {
        0x670B93E6, 0x6746, 0x4664, {0xB7, 0x0D, 0x9B, 0x7D, 0x3B, 0x45, 0xF0, 0xCA}};
    EXPECT_EQ(kEventButton2Long, EventNumberOfNotification(button2Long));
    EXPECT_STREQ("Button2LP", EventKeyNameOf(kEventButton2Long));
    EXPECT_STREQ("Button1LP", EventKeyNameOf(kEventButton1Long));
    EXPECT_STREQ("Button3LP", EventKeyNameOf(kEventButton3Long));
}

TEST(EventKeys, OnlyTheButtonAndFeederEventsHaveKeys) {
    const std::pair<EventNumber, const char*> keyed[] = {
        {kEventFeederLoaded, "FeederLoaded"}, {kEventStartStop, "StartStopButton"},
        {kEventButton1, "Button1"},           {kEventButton2, "Button2"},
        {kEventButton3, "Button3"},
    };
    for (const auto& key : keyed) {
        EXPECT_STREQ(key.second, EventKeyNameOf(key.first)) << "event " << key.first;
    }
    for (EventNumber number : {kEventNone, kEventDeviceArrival, kEventUtility, kEventSetJobNone,
                               kEventExecJobFirst, kEventSetJobLast}) {
        EXPECT_EQ(nullptr, EventKeyNameOf(number)) << "event " << number;
    }
}

TEST(LaunchEventTable, RowsFollowTheDriversOrder) {
    ASSERT_EQ(202u, kLaunchEventRows);
    EXPECT_STREQ("EVTID_ExecUTY_G00_No00", kLaunchEventTable[0].name);
    EXPECT_EQ(kEventUtility, kLaunchEventTable[0].number);
    EXPECT_STREQ("EVTID_SetJob_G00_No00", kLaunchEventTable[1].name);
    EXPECT_EQ(kEventSetJobNone, kLaunchEventTable[1].number);
    for (int group = 1; group <= 10; ++group) {
        for (int job = 1; job <= 10; ++job) {
            size_t row = 2 + (group - 1) * 10 + (job - 1);
            char name[32];
            snprintf(name, sizeof(name), "EVTID_ExecJob_G%02d_No%02d", group, job);
            EXPECT_STREQ(name, kLaunchEventTable[row].name);
            EXPECT_EQ(ExecJobEvent(group, job), kLaunchEventTable[row].number) << name;
            snprintf(name, sizeof(name), "EVTID_SetJob_G%02d_No%02d", group, job);
            EXPECT_STREQ(name, kLaunchEventTable[row + 100].name);
            EXPECT_EQ(SetJobEvent(group, job), kLaunchEventTable[row + 100].number) << name;
        }
    }
}

TEST(LaunchEventTable, EveryGuidIsDistinctAndItsTextNamesItsValue) {
    std::set<std::wstring> seen;
    for (const DeviceEventRow& event : kDeviceEvents) {
        EXPECT_EQ(TextOf(event.guid), Upper(event.guidText));
        EXPECT_TRUE(seen.insert(TextOf(event.guid)).second) << "twice: " << event.keyName;
    }
    for (const LaunchEventRow& row : kLaunchEventTable) {
        EXPECT_EQ(TextOf(row.guid), Upper(row.guidText)) << row.name;
        EXPECT_TRUE(seen.insert(TextOf(row.guid)).second) << "twice: " << row.name;
    }
    EXPECT_EQ(kDeviceEventCount + 202u, seen.size());
    // Only row 2 is registered in mixed case; every other text is upper case.
    for (const LaunchEventRow& row : kLaunchEventTable) {
        bool mixed = std::wstring(row.guidText) != Upper(row.guidText) &&
                     std::wstring(row.guidText) != Lower(row.guidText);
        EXPECT_EQ(row.number == kEventSetJobNone, mixed) << row.name;
    }
}

}  // namespace
