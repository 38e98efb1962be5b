#include "sim/sim_session.h"

#include "sim/registry_sync.h"

namespace sim {

namespace {

// The last scenario this process parsed: most calls find the text unchanged
// and skip the parse. Only used while the files mutex is held.
struct ParsedScenario {
    std::string path;
    std::string text;
    IniDocument document;
    Scenario scenario;
    std::vector<std::string> errors;
    bool valid = false;
};

ParsedScenario& Cache() {
    static ParsedScenario cache;
    return cache;
}

// Sessions open on this thread: only the outermost one is timed.
thread_local int t_openSessions = 0;
volatile LONG64 g_sessions = 0;
volatile LONG64 g_sessionTicks = 0;

LONGLONG Counter() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

}  // namespace

SessionTime TimeInSessions() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    SessionTime time;
    time.sessions = InterlockedCompareExchange64(&g_sessions, 0, 0);
    time.microseconds =
        InterlockedCompareExchange64(&g_sessionTicks, 0, 0) * 1000000 / frequency.QuadPart;
    return time;
}

Session::Session() {
    if (t_openSessions++ == 0) {
        startedAt_ = Counter();
    }
    if (!SimFolder(&folder_)) {
        return;
    }
    hold_.reset(new NamedMutexHold(SharedObjectName(folder_, "Files")));
    if (!hold_->held()) {
        return;
    }
    std::string path = folder_ + "\\" + kScenarioFile;
    if (!ReadTextFile(path, &scenarioText_)) {
        scenarioText_.clear();
    }
    ParsedScenario& cache = Cache();
    if (cache.valid && cache.path == path && cache.text == scenarioText_) {
        document_ = cache.document;
        scenario_ = cache.scenario;
        errors_ = cache.errors;
    } else {
        document_ = IniDocument::Parse(scenarioText_);
        Reparse();
        SyncRegistry(scenario_);
        cache.path = path;
        cache.text = scenarioText_;
        cache.document = document_;
        cache.scenario = scenario_;
        cache.errors = errors_;
        cache.valid = true;
    }

    std::string stateText;
    if (ReadTextFile(folder_ + "\\" + kStateFile, &stateText)) {
        state_ = SimState::FromIni(IniDocument::Parse(stateText));
    }
    stateText_ = state_.ToIni().Serialize();
    ok_ = true;

    // A scenario with errors is reported once in the capture, whichever
    // process reads it first.
    if (!errors_.empty()) {
        uint32_t fingerprint = Fingerprint(scenarioText_.data(), scenarioText_.size()) | 1;
        if (state_.reportedScenario != fingerprint) {
            state_.reportedScenario = fingerprint;
            for (const std::string& error : errors_) {
                Record(CaptureEntry("scenario-error", "-").Add("reason", error));
            }
        }
    }
}

Session::~Session() {
    Commit();
    if (--t_openSessions == 0) {
        InterlockedIncrement64(&g_sessions);
        InterlockedExchangeAdd64(&g_sessionTicks, Counter() - startedAt_);
    }
}

void Session::Reparse() {
    errors_.clear();
    ParseScenario(document_, &scenario_, &errors_);
}

void Session::SetScenarioValue(const std::string& section, const std::string& key,
                               const std::string& value) {
    document_.Set(section, key, value);
    scenarioEdited_ = true;
    Reparse();
}

void Session::EraseScenarioValue(const std::string& section, const std::string& key) {
    document_.Erase(section, key);
    scenarioEdited_ = true;
    Reparse();
}

void Session::ReplaceScenario(const IniDocument& document) {
    document_ = document;
    scenarioEdited_ = true;
    Reparse();
}

bool Session::Record(CaptureEntry entry) {
    return ok_ && AppendCapture(folder_, &state_, &entry);
}

bool Session::Commit() {
    if (!ok_ || committed_) {
        return ok_;
    }
    committed_ = true;
    bool written = true;
    if (scenarioEdited_) {
        std::string text = document_.Serialize();
        std::string path = folder_ + "\\" + kScenarioFile;
        written = WriteTextFile(path, text);
        if (written) {
            SyncRegistry(scenario_);
            ParsedScenario& cache = Cache();
            cache.path = path;
            cache.text = text;
            cache.document = document_;
            cache.scenario = scenario_;
            cache.errors = errors_;
            cache.valid = true;
        }
    }
    std::string stateText = state_.ToIni().Serialize();
    if (stateText != stateText_) {
        written = WriteTextFile(folder_ + "\\" + kStateFile, stateText) && written;
    }
    return written;
}

}  // namespace sim
