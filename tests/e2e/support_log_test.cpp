// The support log and the crash evidence from end to end: real Tavrin.exe
// processes on the scanner emulator, the recorder standing in for the capture
// program, and what they leave in Tavrin.log and the Crashes folder.

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "frame/crash_dump.h"
#include "frame/support_log.h"
#include "sim/sim_control.h"
#include "tests/e2e/driver/e2e_driver.h"
#include "tools/recorder/recorder_log.h"
#include "ui/window_messages.h"

using namespace e2e;

namespace {

constexpr DWORD kWaitMs = 20000;
constexpr char kTitle[] = "Tavrin Panel";
constexpr char kDevice[] = "brisko";
// Number of press processes started at once to check that concurrent writers never tear or merge
// log lines.
constexpr int kConcurrentPresses = 20;

// One parsed log line: the process id from the brackets and the text after it; the timestamp is
// matched but not kept.
struct LogEntry {
    DWORD pid = 0;
    std::string text;
};

std::string ReadWholeFile(const std::string& path) {
    // Binary mode keeps the "\r\n" line ends for ReadLog; a missing file gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string LogFile() {
    return SettingsFolder() + "\\" + kLogFileName;
}
std::string OldLogFile() {
    return SettingsFolder() + "\\" + kOldLogFileName;
}
std::string CrashFolder() {
    return SettingsFolder() + "\\" + kCrashFolderName;
}

// Every line of the log; a line that is not "date time.ms [pid] text" fails
// the test, since a torn or merged line would look like that.
std::vector<LogEntry> ReadLog(const std::string& path = LogFile()) {
    // The timestamp needs a four-digit year and three-digit milliseconds, and the text must start
    // with a non-space; group 2 is the pid, group 3 the text. Static, so it is compiled once.
    static const std::regex line(R"((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) \[(\d+)\] (\S.*))");
    std::string content = ReadWholeFile(path);
    std::vector<LogEntry> entries;
    size_t at = 0;
    while (at < content.size()) {
        // Every line, the last one too, must end with "\r\n", so a write cut off mid-line is
        // reported instead of parsed; the entries read before it are still returned.
        size_t end = content.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "the log ends inside a line: \"" << content.substr(at) << "\"";
            break;
        }
        std::string text = content.substr(at, end - at);
        std::smatch match;
        if (std::regex_match(text, match, line)) {
            entries.push_back({static_cast<DWORD>(std::stoul(match[2])), match[3]});
        } else {
            ADD_FAILURE() << "not a whole log line: \"" << text << "\"";
        }
        // Skips the two end characters.
        at = end + 2;
    }
    return entries;
}

// Formats entries for failure messages, one indented "[pid] text" per line.
std::string LogText(const std::vector<LogEntry>& entries) {
    std::string text;
    for (const LogEntry& entry : entries) {
        text += "  [" + std::to_string(entry.pid) + "] " + entry.text + "\n";
    }
    return text;
}

// The entries of process pid (any when 0) that match pattern.
std::vector<LogEntry> Matching(const std::vector<LogEntry>& entries, const std::string& pattern,
                               DWORD pid = 0) {
    // regex_match needs the whole text to match, so callers end patterns with ".*" where more text
    // may follow.
    std::regex expression(pattern);
    std::vector<LogEntry> found;
    for (const LogEntry& entry : entries) {
        if ((pid == 0 || entry.pid == pid) && std::regex_match(entry.text, expression)) {
            found.push_back(entry);
        }
    }
    return found;
}

// Waits until the log holds a line of pid matching pattern.
bool WaitForLogLine(const std::string& pattern, DWORD pid = 0) {
    // Rereads and reparses the whole log on each poll until a line matches or kWaitMs passes; a
    // malformed line seen during the wait also fails the test.
    return WaitUntil(kWaitMs, [&] { return !Matching(ReadLog(), pattern, pid).empty(); });
}

std::string RegexQuoted(const std::string& text) {
    // Prefixes every regex metacharacter with a backslash ($& is the matched character), so a path
    // such as C:\t\capture.exe matches literally.
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

class SupportLogTest : public ::testing::Test {
protected:
    // The recorder copied as capture.exe becomes the capture program through ScanButton.ini's
    // Application Path, and the recorder's log variable names starts.log, where each start of it
    // is recorded. Setting 1 puts the program in the first button mode.
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(PrepareTestMachine("tavrin-log-e2e", &m_root, &why)) << why;
        ASSERT_TRUE(WriteBriskoScenario(kDevice, &why)) << why;
        m_capture = m_root + "\\capture.exe";
        ASSERT_TRUE(CopyFileA((BinaryDir() + "\\recorder.exe").c_str(), m_capture.c_str(), FALSE));
        m_starts = m_root + "\\starts.log";
        ASSERT_TRUE(SetEnvironmentVariableA(recorder::kLogVariable, m_starts.c_str()));
        // SHCreateDirectoryExA returns 0 only when it created the folder, so the settings folder
        // must not exist yet after PrepareTestMachine.
        ASSERT_EQ(0, SHCreateDirectoryExA(nullptr, SettingsFolder().c_str(), nullptr));
        ASSERT_TRUE(WriteIni(ConfigFile(), "AppData", "Setting", "1"));
        ASSERT_TRUE(WriteIni(SettingsFolder() + "\\ScanButton.ini", "Application", "Path",
                             m_capture.c_str()));
    }

    // The resident is ended first, then the machine and the emulator are reset and the recorder
    // variable cleared before the test root is removed.
    void TearDown() override {
        if (m_resident.Running() && m_window) {
            SendMessageA(m_window, kMsgExit, 0, 0);
            m_resident.WaitForExit(kWaitMs);
        }
        ResetMachine();
        sim::control::Reset();
        SetEnvironmentVariableA(recorder::kLogVariable, nullptr);
        RemoveTree(m_root);
    }

    void StartResident(bool windowOpen) {
        ASSERT_TRUE(StartTavrin(m_resident, windowOpen ? "" : "/HideUI"));
        m_window = WaitForWindow(kTitle, kWaitMs, m_resident.Id());
        ASSERT_NE(m_window, nullptr) << "the resident instance did not come up";
        if (windowOpen) {
            ASSERT_TRUE(WaitForVisibility(m_window, true, kWaitMs));
        }
        SettleModalDialog(m_window);
    }

    // Starts Tavrin as the still-image service does for a press of button 1.
    static void StartForPress(Process& process) {
        // The emulator gives the command line the still-image service would pass for Button1 on
        // the brisko device.
        std::string arguments;
        std::string error;
        ASSERT_TRUE(sim::control::LaunchArguments(kDevice, "Button1", &arguments, &error)) << error;
        ASSERT_TRUE(StartTavrin(process, arguments));
    }

    static void RunPress() {
        Process tavrin;
        StartForPress(tavrin);
        DWORD code = 99;
        // A press process must end by itself with code 0; a message box would keep it running
        // until the wait times out.
        ASSERT_TRUE(tavrin.WaitForExit(kWaitMs, &code))
            << "the process started for the press did not end (a message box?)";
        EXPECT_EQ(0u, code);
    }

    // The capture programs started so far, once `count` have logged or the
    // wait ended.
    std::vector<recorder::Start> WaitForStarts(size_t count) const {
        // The wait's result is ignored; callers compare the count they get back, which is short if
        // the wait timed out.
        WaitUntil(kWaitMs, [&] { return recorder::ReadLog(m_starts).size() >= count; });
        return recorder::ReadLog(m_starts);
    }

    // Matches the capture program's launch line: its path, quoted and escaped, the arguments "/eid
    // B1 /sid Brisko:" and the new process id.
    std::string StartLinePattern() const {
        return "start \"" + RegexQuoted(m_capture) +
               "\" /eid B1 /sid Brisko: started, process \\d+";
    }

    std::string m_root;
    std::string m_capture;
    std::string m_starts;
    Process m_resident;
    HWND m_window = nullptr;
};

TEST_F(SupportLogTest, APressHandedOverLeavesTheDecisionInBothProcesses) {
    StartResident(false);
    Process tavrin;
    StartForPress(tavrin);
    ASSERT_TRUE(tavrin.WaitForExit(kWaitMs));
    // The resident's launch line may be written after the press process has ended, so it is
    // awaited rather than read once.
    ASSERT_TRUE(WaitForLogLine(StartLinePattern(), m_resident.Id())) << LogText(ReadLog());
    std::vector<LogEntry> log = ReadLog();
    DWORD event = tavrin.Id();
    EXPECT_EQ(1u, Matching(log,
                           "start: version 1\\.0\\.0\\.0, run mode event, language file "
                           ".*\\\\ResENG\\.ini, model type 11, start-up \\d+ ms",
                           event)
                      .size())
        << LogText(log);
    EXPECT_EQ(1u,
              Matching(log, "button event 4 scanner 11: accepted in button mode 1", event).size())
        << LogText(log);
    EXPECT_EQ(1u,
              Matching(log, "button event 4: handed over to the resident instance", event).size())
        << LogText(log);
    EXPECT_EQ(1u, Matching(log, "button event 4 scanner 11: taken over", m_resident.Id()).size())
        << LogText(log);
    // "start .*" needs a space after "start", so the press process's own "start: version" line
    // does not count here.
    EXPECT_TRUE(Matching(log, "start .*", event).empty())
        << "the event process starts nothing itself\n"
        << LogText(log);
}

TEST_F(SupportLogTest, APressWithoutResidentIsLaunchedInTheEventProcess) {
    RunPress();
    std::vector<LogEntry> log = ReadLog();
    ASSERT_FALSE(log.empty());
    // Without a resident the press process writes the log's last line, so log.back().pid is its
    // pid.
    DWORD event = log.back().pid;
    EXPECT_EQ(1u,
              Matching(log, "button event 4: launched here, no resident instance", event).size())
        << LogText(log);
    std::vector<LogEntry> started = Matching(log, StartLinePattern(), event);
    ASSERT_EQ(1u, started.size()) << LogText(log);
    std::vector<recorder::Start> starts = WaitForStarts(1);
    ASSERT_EQ(1u, starts.size());
    // rfind at position 0 tests a prefix: the launch line must begin with "start ", the command
    // line the recorder received, then ": ".
    EXPECT_EQ(0u, started[0].text.rfind("start " + starts[0].commandLine + ": ", 0))
        << "the line holds the command line the program received";
}

TEST_F(SupportLogTest, APressRefusedWhileTheSettingsWindowIsOpenLogsTheRefusalAndItsCodes) {
    StartResident(true);
    Process tavrin;
    StartForPress(tavrin);
    MessageBoxInfo box;
    // The refusal box belongs to the resident, not to the press process; closing it lets the press
    // process end.
    ASSERT_TRUE(WaitForMessageBox(box, kWaitMs, m_resident.Id()));
    PressButton(box.window);
    ASSERT_TRUE(tavrin.WaitForExit(kWaitMs));
    std::vector<LogEntry> log = ReadLog();
    EXPECT_EQ(
        1u,
        Matching(log, "button event: refused, the settings window is open", m_resident.Id()).size())
        << LogText(log);
    // The code must be 1010 followed by any four digits.
    EXPECT_EQ(1u, Matching(log, "coded message shown: code 1010\\d{4}, text CanNotScanError",
                           m_resident.Id())
                      .size())
        << LogText(log);
    // No pid filter: neither process may launch the capture program.
    EXPECT_TRUE(Matching(log, "start .*").empty()) << LogText(log);
}

TEST_F(SupportLogTest, ThePushAtStartUpAndAfterArrivalLogTheirTriggerModelAndBytes) {
    StartResident(false);
    // The byte count must be non-zero with no leading zero, and the status all zeros.
    std::string upload =
        "panel upload \\(images, job map, button mode\\): ([1-9]\\d*) bytes sent, status "
        "00000000, succeeded";
    ASSERT_TRUE(WaitForLogLine(upload, m_resident.Id())) << LogText(ReadLog());
    std::string error;
    ASSERT_TRUE(sim::control::Unplug(kDevice, true, &error)) << error;
    // Removing the scanner drops the model type to 0; plugging it back in must produce a second
    // upload line.
    ASSERT_TRUE(WaitForLogLine("model type 0, was 11", m_resident.Id())) << LogText(ReadLog());
    ASSERT_TRUE(sim::control::Plug(kDevice, true, &error)) << error;
    ASSERT_TRUE(WaitUntil(kWaitMs, [&] {
        return Matching(ReadLog(), upload, m_resident.Id()).size() == 2;
    })) << LogText(ReadLog());

    std::vector<LogEntry> log = ReadLog();
    std::vector<std::string> resident;
    for (const LogEntry& entry : Matching(log, ".*", m_resident.Id())) {
        // Byte counts vary, so each is replaced by "N bytes" before the comparison.
        resident.push_back(
            std::regex_replace(entry.text, std::regex("[1-9]\\d* bytes"), "N bytes"));
    }
    const std::vector<std::string> expected = {
        "push at start-up",
        "push (all): model type 11, panel class 1",
        "panel upload (images, job map, button mode): N bytes sent, status 00000000, succeeded",
        "scanner removed",
        "model type 0, was 11",
        "scanner arrived",
        "model type 11, was 0",
        "push (all): model type 11, panel class 1",
        "panel upload (images, job map, button mode): N bytes sent, status 00000000, succeeded",
    };
    // Only the last nine lines, or all when fewer, are compared, so the start-up push, removal,
    // arrival and second push must be the resident's latest lines in this order; min keeps the
    // iterator inside the vector.
    std::vector<std::string> tail(resident.end() - std::min(resident.size(), expected.size()),
                                  resident.end());
    EXPECT_EQ(expected, tail) << LogText(log);
}

TEST_F(SupportLogTest, TwentyPressesAtOnceLeaveTwentyWholeLinesOfEachKind) {
    std::vector<std::unique_ptr<Process>> presses;
    // All twenty processes start before any is awaited, so they write to the log at the same time.
    for (int i = 0; i < kConcurrentPresses; ++i) {
        presses.push_back(std::make_unique<Process>());
        StartForPress(*presses.back());
    }
    for (auto& press : presses) {
        ASSERT_TRUE(press->WaitForExit(kWaitMs));
    }
    // ReadLog fails on any torn or merged line; each kind of line must then appear exactly twenty
    // times, and each process must have exactly one "start: " line.
    std::vector<LogEntry> log = ReadLog();
    for (const char* pattern : {"start: version .*", "button event 4 scanner 11: accepted.*",
                                "button event 4: launched here, no resident instance"}) {
        EXPECT_EQ(static_cast<size_t>(kConcurrentPresses), Matching(log, pattern).size())
            << pattern << "\n"
            << LogText(log);
    }
    EXPECT_EQ(static_cast<size_t>(kConcurrentPresses), Matching(log, StartLinePattern()).size())
        << LogText(log);
    // One recorder entry per launched capture program, twenty in all.
    EXPECT_EQ(static_cast<size_t>(kConcurrentPresses), WaitForStarts(kConcurrentPresses).size());
    for (const auto& press : presses) {
        EXPECT_EQ(1u, Matching(log, "start: .*", press->Id()).size())
            << "process " << press->Id() << "\n"
            << LogText(log);
    }
}

// A log that cannot be opened for writing: held by a program that shares it
// with nobody, or a folder where the file should be. (The read-only attribute
// refuses the open the same way on Windows; Wine, running everything as
// root, lets it be written.)
TEST_F(SupportLogTest, ALogThatCannotBeWrittenIsLeftAloneAndThePressGoesOn) {
    // A line in the form ReadLog accepts, which the program must leave untouched.
    const std::string before = "2024-01-01 00:00:00.000 [1] kept\r\n";
    for (bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder in its place" : "held without sharing");
        // Clears starts.log so each pass counts only its own capture start.
        DeleteFileA(m_starts.c_str());
        HANDLE held = INVALID_HANDLE_VALUE;
        if (folder) {
            ASSERT_TRUE(CreateDirectoryA(LogFile().c_str(), nullptr));
        } else {
            {
                std::ofstream out(LogFile(), std::ios::binary);
                out << before;
            }
            // Share mode 0 makes every other open of the file fail while held stays open.
            held = CreateFileA(LogFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        Process tavrin;
        StartForPress(tavrin);
        // The failed write must be silent for two seconds, and the capture program must still be
        // started.
        EXPECT_TRUE(NoMessageBoxFor(2000, tavrin.Id()));
        DWORD code = 99;
        ASSERT_TRUE(tavrin.WaitForExit(kWaitMs, &code));
        EXPECT_EQ(0u, code);
        EXPECT_EQ(1u, WaitForStarts(1).size()) << "the capture program was started";
        if (folder) {
            EXPECT_TRUE(DirectoryExists(LogFile()));
            RemoveDirectoryA(LogFile().c_str());
        } else {
            CloseHandle(held);
            // Once released, the held file must read back exactly as written.
            EXPECT_EQ(before, ReadWholeFile(LogFile()));
            DeleteFileA(LogFile().c_str());
        }
    }
}

TEST_F(SupportLogTest, AFullLogBecomesTheOldLogAndANewOneStarts) {
    const std::string filler = "2024-01-01 00:00:00.000 [1] filler line for the size bound\r\n";
    std::string full;
    // The filler is appended until the file reaches kLogRollOverBytes, so its size is at the bound
    // or one line above. The press must move this file whole to the old log name, replacing the
    // previous old log, and start a new log with only its own lines.
    while (full.size() < static_cast<size_t>(kLogRollOverBytes)) {
        full += filler;
    }
    {
        std::ofstream out(LogFile(), std::ios::binary);
        out << full;
        std::ofstream old(OldLogFile(), std::ios::binary);
        old << "an older log that is dropped\r\n";
    }
    RunPress();
    EXPECT_EQ(full, ReadWholeFile(OldLogFile())) << "the full log is kept whole as the old log";
    std::vector<LogEntry> log = ReadLog();
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(Matching(log, "filler.*").empty()) << "the new log holds only the new lines";
    EXPECT_EQ(1u, Matching(log, StartLinePattern()).size()) << LogText(log);
}

// The minidump's header and stream directory: what a debugger reads first.
struct DumpSummary {
    // Set only after the header and every directory entry fit inside the file.
    bool valid = false;
    uint32_t exceptionCode = 0;
    uint32_t exceptionThread = 0;
    bool hasThreadList = false;
    bool hasModuleList = false;
};

// Assembles four bytes little-endian, the byte at at+3 first: bytes 01 02 03 04 give 0x04030201.
// The caller keeps at+4 within the data.
uint32_t Le32(const std::string& data, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<uint8_t>(data[at + i]);
    }
    return value;
}

DumpSummary ReadDump(const std::string& path) {
    // Header: Signature 'MDMP' at 0, Version at 4 (low word 0xA793),
    // NumberOfStreams at 8, StreamDirectoryRva at 12. Each directory entry:
    // StreamType, DataSize, Rva (12 bytes).
    constexpr uint32_t kThreadListStream = 3;
    constexpr uint32_t kModuleListStream = 4;
    constexpr uint32_t kExceptionStream = 6;
    std::string data = ReadWholeFile(path);
    DumpSummary summary;
    // 32 bytes is the size of the fixed minidump header.
    if (data.size() < 32 || data.compare(0, 4, "MDMP") != 0 || (Le32(data, 4) & 0xFFFF) != 0xA793) {
        return summary;
    }
    uint32_t streams = Le32(data, 8);
    uint32_t directory = Le32(data, 12);
    // 12ull makes the product 64-bit, so a huge stream count cannot wrap around and pass the
    // bound.
    if (directory + streams * 12ull > data.size()) {
        return summary;
    }
    summary.valid = true;
    for (uint32_t i = 0; i < streams; ++i) {
        uint32_t type = Le32(data, directory + i * 12);
        uint32_t size = Le32(data, directory + i * 12 + 4);
        uint32_t rva = Le32(data, directory + i * 12 + 8);
        // A stream reaching past the end of the file makes the dump invalid and stops the walk.
        if (rva + static_cast<uint64_t>(size) > data.size()) {
            summary.valid = false;
            return summary;
        }
        if (type == kThreadListStream) {
            summary.hasThreadList = true;
        } else if (type == kModuleListStream) {
            summary.hasModuleList = true;
        } else if (type == kExceptionStream && size >= 12) {
            // MINIDUMP_EXCEPTION_STREAM: ThreadId, alignment, then the
            // exception record starting with its code.
            summary.exceptionThread = Le32(data, rva);
            // A size of at least 12 keeps the four bytes at rva+8 inside the stream checked above.
            summary.exceptionCode = Le32(data, rva + 8);
        }
    }
    return summary;
}

// Names of the .dmp files in the folder; an absent folder or no match gives an empty list.
std::vector<std::string> DumpsIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*.dmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // Sorted by name, not by date: "Tavrin-..." sorts before "old-..." because upper-case letters
    // come before lower-case ones in byte order, which CrashTest relies on.
    std::sort(names.begin(), names.end());
    return names;
}

class CrashTest : public SupportLogTest {
protected:
    // Makes the resident fault the way a bug would: a thread of its own that
    // jumps to an address where nothing is mapped. Nothing in the program
    // handles that, so its last-resort handler must.
    DWORD CrashResident() {
        // PROCESS_ALL_ACCESS includes the right to create a thread in the resident.
        HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, m_resident.Id());
        EXPECT_NE(process, nullptr);
        DWORD threadId = 0;
        HANDLE thread =
            CreateRemoteThread(process, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(0x10),
                               nullptr, 0, &threadId);
        EXPECT_NE(thread, nullptr) << "error " << GetLastError();
        if (thread) {
            CloseHandle(thread);
        }
        DWORD code = 0;
        // The fault ends the process with EXCEPTION_ACCESS_VIOLATION as its exit code; the thread
        // id is returned so the dump can be matched to it.
        EXPECT_TRUE(m_resident.WaitForExit(kWaitMs, &code)) << "the crashed program did not end";
        EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), code);
        CloseHandle(process);
        return threadId;
    }
};

TEST_F(CrashTest, AnUnhandledExceptionLeavesADumpADebuggerCanReadAndALogLine) {
    StartResident(false);
    DWORD pid = m_resident.Id();
    DWORD thread = CrashResident();
    std::vector<std::string> dumps = DumpsIn(CrashFolder());
    ASSERT_EQ(1u, dumps.size());
    // The dump's name must end in "-<pid>.dmp" with the crashed process's id.
    EXPECT_NE(std::string::npos, dumps[0].find("-" + std::to_string(pid) + ".dmp")) << dumps[0];
    std::string dump = CrashFolder() + "\\" + dumps[0];
    DumpSummary summary = ReadDump(dump);
    ASSERT_TRUE(summary.valid) << dump << " is no minidump";
    EXPECT_EQ(static_cast<uint32_t>(EXCEPTION_ACCESS_VIOLATION), summary.exceptionCode);
    EXPECT_EQ(thread, summary.exceptionThread) << "the exception stream names the faulting thread";
    EXPECT_TRUE(summary.hasThreadList);
    EXPECT_TRUE(summary.hasModuleList);
    std::vector<LogEntry> log = ReadLog();
    // C0000005 is EXCEPTION_ACCESS_VIOLATION written in hex, the same code the dump holds.
    EXPECT_EQ(
        1u, Matching(log, "crash: exception C0000005 at .*, dump " + RegexQuoted(dump), pid).size())
        << LogText(log);
}

TEST_F(CrashTest, OnlyTheNewestDumpsAreKept) {
    ASSERT_EQ(0, SHCreateDirectoryExA(nullptr, CrashFolder().c_str(), nullptr));
    // Older dumps, the first the oldest.
    const int older = kKeptCrashDumps + 1;
    for (int i = 0; i < older; ++i) {
        std::string path = CrashFolder() + "\\old-" + std::to_string(i) + ".dmp";
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        // Day 1+i gives each older dump its own write time, old-0 the earliest;
        // SystemTimeToFileTime ignores the weekday field.
        SYSTEMTIME time = {2024, 1, 0, static_cast<WORD>(1 + i), 12, 0, 0, 0};
        FILETIME written;
        SystemTimeToFileTime(&time, &written);
        SetFileTime(file, nullptr, nullptr, &written);
        CloseHandle(file);
    }
    StartResident(false);
    CrashResident();
    std::vector<std::string> dumps = DumpsIn(CrashFolder());
    ASSERT_EQ(static_cast<size_t>(kKeptCrashDumps), dumps.size());
    std::vector<std::string> expectedOld;
    // Only the newest kKeptCrashDumps - 1 older dumps survive beside the new one; if
    // kKeptCrashDumps were 3, four older dumps would be written and old-2 and old-3 kept.
    for (int i = older - (kKeptCrashDumps - 1); i < older; ++i) {
        expectedOld.push_back("old-" + std::to_string(i) + ".dmp");
    }
    // dumps[0] is the new dump, since its "Tavrin-" name sorts first.
    std::vector<std::string> keptOld(dumps.begin() + 1, dumps.end());
    EXPECT_EQ(expectedOld, keptOld);
    EXPECT_EQ(0u, dumps[0].rfind("Tavrin-", 0)) << "the new dump is kept";
}

}  // namespace
