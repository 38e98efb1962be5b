#pragma once
// Keeps the scanner's panel current for the settings window: what follows a
// scanner's arrival or removal, a resume, the retry timer and a push, and
// the work that waits while identification attempts run. The keeper decides;
// the window carries out one order at a time (its timers, then one step:
// reopen the transport, identify, read the settings again, push) and gives
// the step's result back with the order, which yields the next order.
//
// Work for the scanner that comes while arrival or resume attempts run waits
// for their end and then runs in the order it came, so the scanner gets what
// it got when the attempts held the window.

#include <windows.h>

#include <deque>

#include "jobs/identify_attempts.h"
#include "jobs/model_settings.h"
#include "jobs/settings_push.h"
#include "models/model_types.h"
#include "scanner/identify_model.h"

enum class RetryTimer { kKeep, kStart, kStop };

enum class KeeperStep {
    kNone,             // nothing more to do now
    kReopen,           // a scanner arrived or left: start the transport again; Reopened
    kIdentify,         // identify once and keep the model type found; Identified
    kRefreshSettings,  // a new model type: RefreshSettingsForModel; SettingsRefreshed
    kPush,             // push `kind` and keep the model type found; Pushed
};

enum class PowerEvent { kSuspend, kResume, kOther };

// What the window does next: first the timers, then the step, whose result
// goes back to the keeper together with this order.
struct KeeperOrder {
    // What the keeper does with the step's result.
    enum class Then {
        kNothing,
        kStartArrival,
        kAfterRemoval,
        kAttempt,
        kRetry,
        kAfterChange,
        kRepair
    };

    RetryTimer retryTimer = RetryTimer::kKeep;
    DWORD attemptPauseMs = 0;  // not 0: the attempt timer fires once after this pause
    KeeperStep step = KeeperStep::kNone;
    PushKind kind = kPushAll;  // for kPush
    Then then = Then::kNothing;
    ModelType before = 0;  // the model type before the removal or the push
};

class ScannerKeeper {
public:
    // The window starts: without an identified scanner the retry timer runs.
    KeeperOrder Started(bool scannerIdentified);
    // A still-image interface of one of the family's scanners came or went.
    KeeperOrder DeviceChanged(bool arrival, ModelType current);
    KeeperOrder PowerChanged(PowerEvent event, ModelType current);
    KeeperOrder RetryTimerDue(ModelType current);
    // The attempt timer fired; the window has stopped it.
    KeeperOrder AttemptTimerDue(ModelType current);
    // A push of that kind; the retry timer follows one that left the panel
    // of a known scanner short or found it held.
    KeeperOrder PushRequested(PushKind kind, ModelType current);
    // The user changed the settings: the job list goes to scanners whose
    // panel the program drives.
    KeeperOrder SettingsChanged(ModelType current);
    // The session ends: no attempt and no waiting work any more. The window
    // stops the attempt timer.
    void Stop();

    KeeperOrder Reopened(const KeeperOrder& order);
    KeeperOrder Identified(const KeeperOrder& order, Identification found);
    KeeperOrder SettingsRefreshed(const KeeperOrder& order, const ModelSettings& settings);
    KeeperOrder Pushed(const KeeperOrder& order, PushResult result, ModelType found);

    bool Attempting() const { return m_attempts.Running(); }

private:
    enum class Work { kDeviceChange, kPower, kRetry, kPush, kPushChanged };
    struct WaitingWork {
        Work work;
        bool arrival;      // kDeviceChange
        PowerEvent power;  // kPower
        PushKind kind;     // kPush
    };

    // True when the work was kept for after the attempts.
    bool Wait(const WaitingWork& work);
    KeeperOrder Take(const WaitingWork& work);
    KeeperOrder TakeDeviceChange(bool arrival);
    KeeperOrder TakePower(PowerEvent event);
    KeeperOrder RetryNow();
    KeeperOrder Repair(PushKind kind);
    KeeperOrder PushJobsIfDriven();
    KeeperOrder AfterIdentification(ModelType before);
    KeeperOrder PushAfterChange(PushKind kind);
    // The end of a step's work: the timers of order, and the waiting work
    // once no attempts run.
    KeeperOrder Finish(KeeperOrder order);

    IdentifyAttempts m_attempts;
    std::deque<WaitingWork> m_waiting;
    ModelType m_model = 0;  // the model type the window keeps, as last reported
    ModelType m_modelBeforeArrival = 0;
    bool m_resumeHandled = false;  // the panel was refreshed for this wake
};
