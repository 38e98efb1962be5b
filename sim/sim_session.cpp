#include "sim/sim_session.h"

#include "sim/registry_sync.h"
#include "sim/shared_state.h"

namespace sim {

namespace {

// The last scenario this process parsed: most calls find the text unchanged
// and skip the parse. Only used while the files lock is held.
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

// A file as this process last read or wrote it, with the size and write time
// it had then. Every writer holds the files lock and replaces files whole,
// so while both are unchanged the text is too, and the file is not read
// again: most calls find the scenario and the state as they left them.
struct CachedFile {
    std::string path;
    ULONGLONG size = 0;
    FILETIME written = {};
    std::string text;
    bool valid = false;
};

bool StampOf(const std::string& path, ULONGLONG* size, FILETIME* written) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
        return false;
    }
    *size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    *written = data.ftLastWriteTime;
    return true;
}

void Remember(CachedFile* cache, const std::string& path, const std::string& text) {
    cache->valid = StampOf(path, &cache->size, &cache->written);
    cache->path = path;
    cache->text = text;
}

// The file's text, read only when it is not the cached one; false when the
// file is missing or unreadable.
bool ReadThroughCache(CachedFile* cache, const std::string& path, std::string* text) {
    ULONGLONG size = 0;
    FILETIME written = {};
    if (!StampOf(path, &size, &written)) {
        cache->valid = false;
        return false;
    }
    if (cache->valid && cache->path == path && cache->size == size &&
        CompareFileTime(&cache->written, &written) == 0) {
        *text = cache->text;
        return true;
    }
    if (!ReadTextFile(path, text)) {
        cache->valid = false;
        return false;
    }
    cache->valid = true;
    cache->path = path;
    cache->size = size;
    cache->written = written;
    cache->text = *text;
    return true;
}

CachedFile& ScenarioFile() {
    static CachedFile file;
    return file;
}

// The state as this process last parsed it from its folder's shared
// section, with the section's generation then: while that is unchanged, so
// is the state.
struct CachedState {
    std::string folder;
    uint64_t generation = 0;
    SimState state;
    std::string serialized;
    bool valid = false;
};

CachedState& ParsedState() {
    static CachedState state;
    return state;
}

void RememberState(const std::string& folder, uint64_t generation, const SimState& state,
                   const std::string& serialized) {
    CachedState& cached = ParsedState();
    cached.folder = folder;
    cached.generation = generation;
    cached.state = state;
    cached.serialized = serialized;
    cached.valid = true;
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
    hold_.reset(new FilesHold(folder_));
    if (!hold_->held()) {
        return;
    }
    shared_ = hold_->shared();
    std::string path = folder_ + "\\" + kScenarioFile;
    if (!ReadThroughCache(&ScenarioFile(), path, &scenarioText_)) {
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

    CachedState& cached = ParsedState();
    if (!cached.valid || cached.folder != folder_ || cached.generation != shared_->generation()) {
        SimState parsed = SimState::FromIni(IniDocument::Parse(shared_->Text()));
        RememberState(folder_, shared_->generation(), parsed, parsed.ToIni().Serialize());
    }
    state_ = cached.state;
    stateText_ = cached.serialized;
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

FileJournal& Session::journal() {
    return shared_->journal();
}

bool Session::Record(CaptureEntry entry) {
    return ok_ && AppendCapture(shared_->journal(), &state_, &entry);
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
            Remember(&ScenarioFile(), path, text);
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
        if (shared_->Store(stateText)) {
            // The next session of this process takes the state as it is.
            RememberState(folder_, shared_->generation(), state_, stateText);
        } else {
            written = false;
        }
    }
    return written;
}

}  // namespace sim
