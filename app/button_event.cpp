#include "app/button_event.h"

#include <initializer_list>

#include "ui/window_messages.h"
#include "settings/settings.h"
#include "app/start_codes.h"
#include "app/tavrin_app.h"
#include "texts/coded_message.h"
#include "texts/text_keys.h"
#include "device/transport.h"
#include "frame/step_trace.h"
#include "frame/support_log.h"
#include "jobs/app_launch.h"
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

bool WriteEventKeys(int eventNumber, int scannerCode) {
    const char* config = Settings().configFile;
    if (!WriteProfileInt(kEventSection, kEventIdKey, eventNumber, config)) {
        SetDetailCode(event_keys_detail::kIdNotWritten);
        return false;
    }
    if (!WriteProfileInt(kEventSection, kEventScannerKey, scannerCode, config)) {
        SetDetailCode(event_keys_detail::kScannerNotWritten);
        return false;
    }
    return true;
}

bool IsOneOf(int eventNumber, std::initializer_list<EventNumber> events) {
    for (EventNumber event : events) {
        if (eventNumber == static_cast<int>(event)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool QueryLaunchEvent() {
    LaunchTransport transport;
    if (!transport.available()) {
        return false;
    }
    char description[kLaunchInfoBytes] = "";
    CTavrinApp& app = TheApp();
    app.m_eventNumber = static_cast<int>(TransportGetLaunchInfo(description));
    description[sizeof(description) - 1] = '\0';
    // The launching device's description names the scanner exactly.
    if (const ScannerModel* model = ModelDescribedAs(description)) {
        app.m_scannerCode = model->type;
    }
    return true;
}

bool IsEventAccepted(int eventNumber, WORD buttonMode) {
    if (eventNumber == static_cast<int>(kEventFeederLoaded)) {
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
    return eventNumber == static_cast<int>(kEventUtility);
}

void CheckEventAccepted(WORD buttonMode) {
    CTavrinApp& app = TheApp();
    app.m_eventAccepted = IsEventAccepted(app.m_eventNumber, buttonMode) ? 1 : 0;
}

bool StartButtonEvent() {
    CTavrinApp& app = TheApp();
    if (!QueryLaunchEvent()) {
        ShowSystemError(start_code::kNoLaunchInfo);
        return false;
    }
    if (app.m_eventNumber != 0) {
        app.m_runMode = kRunEvent;
        // The resident instance reads the event from here on message 1428.
        if (!WriteEventKeys(app.m_eventNumber, app.m_scannerCode)) {
            return false;
        }
    }
    CheckEventAccepted(Settings().record.Setting);
    if (app.m_eventNumber != 0) {
        LogLine("button event %d scanner %d: %s in button mode %u", app.m_eventNumber,
                app.m_scannerCode, app.m_eventAccepted ? "accepted" : "refused",
                Settings().record.Setting);
    }
    return true;
}

void HandOverButtonEvent() {
    CTavrinApp& app = TheApp();
    if (!app.m_eventAccepted) {
        return;
    }
    // A resident that stopped answering must not hold the press up: the
    // longest work of its main thread (the arrival attempts and a push) ends
    // well within the time-out, and a window the system sees as hung is
    // given up at once.
    DWORD_PTR reply = 0;
    if (SendMessageTimeoutA(app.m_otherInstance, kMsgButtonEvent,
                            static_cast<WPARAM>(app.m_eventNumber), app.m_scannerCode,
                            SMTO_ABORTIFHUNG, kHandOverTimeoutMs, &reply) &&
        reply == static_cast<DWORD_PTR>(kButtonEventTaken)) {
        LogLine("button event %d: handed over to the resident instance", app.m_eventNumber);
        return;
    }
    LogLine("button event %d: not taken by the resident instance, handled here", app.m_eventNumber);
    // Not taken (no answer, an instance that is ending, or not ours): the
    // event, its scanner code and run mode 1 are still those of this process.
    HandleButtonEvent(app.m_otherInstance);
}

void LaunchButtonEvent() {
    CTavrinApp& app = TheApp();
    if (!app.m_eventAccepted) {
        return;
    }
    if (!QueryLaunchEvent()) {
        ShowSystemError(start_code::kNoLaunchInfoAgain);
        return;
    }
    TraceStep("launch-info-again");
    LogLine("button event %d: launched here, no resident instance", app.m_eventNumber);
    if (!RunEventLaunch(app.m_eventNumber, app.m_scannerCode)) {
        ShowSystemError(start_code::kEventNotLaunched);
    }
    TraceStep("launch");
}

void HandleButtonEvent(HWND window) {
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
    CTavrinApp& app = TheApp();
    if (!LoadJobsForLaunch() || !LaunchForEvent(app.m_eventNumber, app.m_scannerCode)) {
        ShowSystemError(event_code::kNotLaunched);
        ClearMessageShown();
    }
}

void TakeHandedOverEvent(WPARAM eventNumber, LPARAM scannerCode) {
    CTavrinApp& app = TheApp();
    app.m_runMode = kRunEvent;
    // Presses close together overwrite each other's keys in the shared file:
    // the message's own values win.
    if (eventNumber != 0 || scannerCode != 0) {
        app.m_eventNumber = static_cast<int>(eventNumber);
        app.m_scannerCode = static_cast<int>(scannerCode);
        LogLine("button event %d scanner %d: taken over", app.m_eventNumber, app.m_scannerCode);
        return;
    }
    const char* config = Settings().configFile;
    app.m_eventNumber = static_cast<int>(ReadProfileInt(kEventSection, kEventIdKey, 0, config));
    app.m_scannerCode =
        static_cast<int>(ReadProfileInt(kEventSection, kEventScannerKey, 0, config));
    LogLine("button event %d scanner %d: taken over from the config file", app.m_eventNumber,
            app.m_scannerCode);
}
