#pragma once
// The recorder's log, for the recorder and for the tests that read it: one
// line per start,
// "<own path> TAB <current folder> TAB <arguments> TAB <command line> CR LF".
// Header-only.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace recorder {

constexpr char kLogVariable[] = "TAVRIN_RECORDER_LOG";
constexpr char kLogFileName[] = "recorder.log";

struct Start {
    std::string program;      // the recorder's own path
    std::string folder;       // the current folder it was started in
    std::string arguments;    // the command line without the program name
    std::string commandLine;  // the whole command line
};

// The command line without the program name: the first word (quoted or not)
// and the blanks after it.
inline std::string ArgumentsOf(const std::string& commandLine) {
    size_t at = 0;
    if (!commandLine.empty() && commandLine[0] == '"') {
        size_t close = commandLine.find('"', 1);
        at = close == std::string::npos ? commandLine.size() : close + 1;
    } else {
        at = commandLine.find_first_of(" \t");
        at = at == std::string::npos ? commandLine.size() : at;
    }
    while (at < commandLine.size() && (commandLine[at] == ' ' || commandLine[at] == '\t')) {
        ++at;
    }
    return commandLine.substr(at);
}

inline std::string FormatLine(const std::string& program, const std::string& folder,
                              const std::string& commandLine) {
    return program + "\t" + folder + "\t" + ArgumentsOf(commandLine) + "\t" + commandLine + "\r\n";
}

// The starts logged so far, oldest first; empty when there is no log.
inline std::vector<Start> ReadLog(const std::string& path) {
    std::vector<Start> starts;
    std::ifstream file(path, std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        size_t first = line.find('\t');
        size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        size_t third = second == std::string::npos ? second : line.find('\t', second + 1);
        if (third == std::string::npos) {
            continue;
        }
        starts.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1),
                          line.substr(second + 1, third - second - 1), line.substr(third + 1)});
    }
    return starts;
}

}  // namespace recorder
