#include "app/button_event.h"

#include <initializer_list>

#include "ui/window_messages.h"
#include "settings/job_table.h"
#include "settings/settings.h"
#include "app/start_codes.h"
#include "texts/coded_message.h"
#include "texts/text_keys.h"
#include "device/transport.h"
#include "frame/step_trace.h"
#include "frame/support_log.h"
#include "jobs/app_launch.h"
#include "models/model_types.h"
#include "models/scanner_models.h"

namespace {

// The config file's section that carries the pending event from the
// launched process to the resident one.
constexpr char kEventSection[] = "Event";
constexpr char kEventIdKey[] = "Id";
constexpr char kEventScannerKey[] = "Scanner";
constexpr UINT kHandOverTimeoutMs = 30000;

// The launch information is asked for with the transport started for it
// alone; it is stopped again on every path.
class LaunchTransport {
public:
    LaunchTransport() {
        uint32_t availability = 0;
        TransportInit(&availability, kTransportStillImage);
        m_available = availability == kTransportStillImage;
    }
    ~LaunchTransport() { TransportShutdown(); }
    LaunchTransport(const LaunchTransport&) = delete;
    LaunchTransport& operator=(const LaunchTransport&) = delete;
    bool available() const { return m_available; }

private:
    bool m_available = false;
};

bool WriteEventKeys(const PendingEvent& event) {
    const char* config = Settings().configFile;
    if (!WriteProfileInt(kEventSection, kEventIdKey, static_cast<int>(event.number), config)) {
        SetDetailCode(event_keys_detail::kIdNotWritten);
        return false;
    }
    if (!WriteProfileInt(kEventSection, kEventScannerKey, event.modelType, config)) {
        SetDetailCode(event_keys_detail::kScannerNotWritten);
        return false;
    }
    return true;
}

bool IsOneOf(EventNumber eventNumber, std::initializer_list<EventNumber> events) {
    for (EventNumber event : events) {
        if (eventNumber == event) {
            return true;
        }
    }
    return false;
}

// Reads what a launch needs from the files into the process's settings and
// job table: the custom job switch, when it changed, and the job table with
// the application path. A process started for an event has run no settings
// push, so nothing else has read them.
void LoadJobsForLaunch() {
    if (IsCustomJobSwitchChanged()) {
        // As the settings push does; a failure has been shown, and the switch
        // is read all the same.
        ReloadCustomJobSwitch();
    }
    // A job file another program holds or is rewriting leaves the table as
    // the last load left it; the launch goes on with that.
    const SettingsState& settings = Settings();
    LoadJobTable(settings.jobFile, CurrentModelType(), settings.customJobsEnabled == 1, Jobs());
}

// The launch with the process's settings, job table and current model type.
bool LaunchWithProcessState(EventNumber& eventNumber, ModelType modelType) {
    return LaunchForEvent(eventNumber, modelType, {Settings(), Jobs(), CurrentModelType()});
}

// The launch of a process started for an event with no resident instance:
// saves the settings (a failure there is shown and counts as done), loads the
// jobs, launches. False as LaunchForEvent.
bool RunEventLaunch(EventNumber& eventNumber, ModelType modelType) {
    if (!SaveSettings()) {
        return true;
    }
    TraceStep("save-settings");
    LoadJobsForLaunch();
    TraceStep("job-table");
    return LaunchWithProcessState(eventNumber, modelType);
}

}  // namespace

LaunchQuery QueryLaunchEvent(WORD buttonMode) {
    LaunchQuery query;
    LaunchTransport transport;
    if (!transport.available()) {
        return query;
    }
    query.asked = true;
    char description[kLaunchInfoBytes] = "";
    query.event.number = TransportGetLaunchInfo(description);
    description[sizeof(description) - 1] = '\0';
    // The launching device's description names the scanner exactly.
    if (const ScannerModel* model = ModelDescribedAs(description)) {
        query.event.modelType = model->type;
    }
    query.event.accepted = IsEventAccepted(query.event.number, buttonMode);
    return query;
}

bool IsEventAccepted(EventNumber eventNumber, WORD buttonMode) {
    if (eventNumber == kEventFeederLoaded) {
        return buttonMode == kTouchFree;
    }
    if (IsOneOf(eventNumber, {kEventStartStop, kEventButton1, kEventButton2, kEventButton3})) {
        return buttonMode == kOnePush;
    }
    if (IsOneOf(eventNumber,
                {kEventButton1Long, kEventButton2Long, kEventButton3Long, kEventSetJobNone}) ||
        IsJobEvent(eventNumber)) {
        return buttonMode != kNotUsed;
    }
    return eventNumber == kEventUtility;
}

bool StartButtonEvent(const PendingEvent& event, WORD buttonMode) {
    if (event.number == kEventNone) {
        return true;
    }
    // The resident instance reads the event from here on message 1428.
    if (!WriteEventKeys(event)) {
        return false;
    }
    LogLine("button event %d scanner %d: %s in button mode %u", event.number, event.modelType,
            event.accepted ? "accepted" : "refused", buttonMode);
    return true;
}

void HandOverButtonEvent(HWND resident, const PendingEvent& event) {
    // A resident that stopped answering must not hold the press up: the
    // longest work of its main thread (the arrival attempts and a push) ends
    // well within the time-out, and a window the system sees as hung is
    // given up at once.
    DWORD_PTR reply = 0;
    if (SendMessageTimeoutA(resident, kMsgButtonEvent, static_cast<WPARAM>(event.number),
                            static_cast<LPARAM>(event.modelType), SMTO_ABORTIFHUNG,
                            kHandOverTimeoutMs, &reply) &&
        reply == static_cast<DWORD_PTR>(kButtonEventTaken)) {
        LogLine("button event %d: handed over to the resident instance", event.number);
        return;
    }
    LogLine("button event %d: not taken by the resident instance, handled here", event.number);
    // Not taken (no answer, an instance that is ending, or not ours): this
    // process carries the event out itself.
    HandleButtonEvent(resident, event);
}

void LaunchButtonEvent(const PendingEvent& event, WORD buttonMode) {
    LaunchQuery again = QueryLaunchEvent(buttonMode);
    if (!again.asked) {
        ShowSystemError(start_code::kNoLaunchInfoAgain);
        return;
    }
    TraceStep("launch-info-again");
    // The second answer stands; a description that names no model keeps the
    // model type of the first.
    EventNumber number = again.event.number;
    ModelType modelType = again.event.modelType != 0 ? again.event.modelType : event.modelType;
    LogLine("button event %d: launched here, no resident instance", number);
    if (!RunEventLaunch(number, modelType)) {
        ShowSystemError(start_code::kEventNotLaunched);
    }
    TraceStep("launch");
}

void HandleButtonEvent(HWND window, const PendingEvent& event) {
    if (IsWindowVisible(window)) {
        LogLine("button event: refused, the settings window is open");
        SetMainCode(event_code::kWindowOpen);
        ShowErrorText(text_key::kCanNotScanError);
        ClearMessageShown();
        return;
    }
    if (!SaveSettings()) {
        return;
    }
    EventNumber number = event.number;
    LoadJobsForLaunch();
    if (!LaunchWithProcessState(number, event.modelType)) {
        ShowSystemError(event_code::kNotLaunched);
        ClearMessageShown();
    }
}

PendingEvent HandedOverEvent(WPARAM eventNumber, LPARAM modelType) {
    // The resident carries out what it is handed: the sender checked the
    // event against the button mode.
    PendingEvent event;
    event.accepted = true;
    // Presses close together overwrite each other's keys in the shared file:
    // the message's own values win.
    if (eventNumber != 0 || modelType != 0) {
        event.number = static_cast<EventNumber>(eventNumber);
        event.modelType = static_cast<ModelType>(modelType);
        LogLine("button event %d scanner %d: taken over", event.number, event.modelType);
        return event;
    }
    const char* config = Settings().configFile;
    event.number = ReadProfileInt(kEventSection, kEventIdKey, 0, config);
    event.modelType =
        static_cast<ModelType>(ReadProfileInt(kEventSection, kEventScannerKey, 0, config));
    LogLine("button event %d scanner %d: taken over from the config file", event.number,
            event.modelType);
    return event;
}
