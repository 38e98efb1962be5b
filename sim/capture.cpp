#include "sim/capture.h"

#include <cstdio>
#include <cstdlib>

namespace sim {

namespace {

std::string Escape(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        uint8_t byte = static_cast<uint8_t>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '%') {
            char code[4];
            snprintf(code, sizeof(code), "%%%02X", byte);
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string Unescape(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            Bytes byte;
            if (FromHex(text.substr(i + 1, 2), &byte)) {
                plain += static_cast<char>(byte[0]);
                i += 2;
                continue;
            }
        }
        plain += text[i];
    }
    return plain;
}

std::string CaptureDataFolder(const std::string& simFolder) {
    return simFolder + "\\" + kCaptureFolder;
}

}  // namespace

std::string HexNumber32(uint32_t value) {
    char text[16];
    snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(value));
    return text;
}

CaptureEntry& CaptureEntry::Add(const std::string& key, const std::string& value) {
    fields.emplace_back(key, value);
    return *this;
}

CaptureEntry& CaptureEntry::AddHex(const std::string& key, uint32_t value, int digits) {
    char text[16];
    snprintf(text, sizeof(text), "0x%0*lX", digits, static_cast<unsigned long>(value));
    return Add(key, text);
}

CaptureEntry& CaptureEntry::AttachData(const uint8_t* bytes, size_t size) {
    hasData = true;
    data.assign(bytes, bytes + size);
    return *this;
}

bool CaptureEntry::HasField(const std::string& key) const {
    for (const auto& field : fields) {
        if (field.first == key) {
            return true;
        }
    }
    return false;
}

std::string CaptureEntry::Field(const std::string& key) const {
    for (const auto& field : fields) {
        if (field.first == key) {
            return field.second;
        }
    }
    return std::string();
}

std::string CaptureEntry::DataFileName() const {
    char name[32];
    snprintf(name, sizeof(name), "%06lu.bin", static_cast<unsigned long>(number));
    return name;
}

std::string CaptureEntry::Line() const {
    std::string line = std::to_string(number) + " " + Escape(kind) + " " + Escape(device);
    for (const auto& field : fields) {
        line += " " + Escape(field.first) + "=" + Escape(field.second);
    }
    if (hasData) {
        line += " file=" + DataFileName();
    }
    return line;
}

bool CaptureEntry::ParseLine(const std::string& line, CaptureEntry* entry) {
    std::vector<std::string> tokens;
    size_t start = 0;
    while (start < line.size()) {
        size_t end = line.find(' ', start);
        if (end == std::string::npos) {
            end = line.size();
        }
        if (end > start) {
            tokens.push_back(line.substr(start, end - start));
        }
        start = end + 1;
    }
    if (tokens.size() < 3) {
        return false;
    }
    char* end = nullptr;
    unsigned long number = strtoul(tokens[0].c_str(), &end, 10);
    if (*end != '\0' || number == 0) {
        return false;
    }
    *entry = CaptureEntry();
    entry->number = static_cast<uint32_t>(number);
    entry->kind = Unescape(tokens[1]);
    entry->device = Unescape(tokens[2]);
    for (size_t i = 3; i < tokens.size(); ++i) {
        size_t equals = tokens[i].find('=');
        if (equals == std::string::npos) {
            return false;
        }
        std::string key = Unescape(tokens[i].substr(0, equals));
        std::string value = Unescape(tokens[i].substr(equals + 1));
        if (key == "file") {
            entry->hasData = true;
        } else {
            entry->fields.emplace_back(key, value);
        }
    }
    return true;
}

bool AppendCapture(FileJournal& journal, SimState* state, CaptureEntry* entry) {
    entry->number = state->nextCaptureNumber++;
    // The data file is written before the line that names it.
    if (entry->hasData && !journal.Write(std::string(kCaptureFolder) + "\\" + entry->DataFileName(),
                                         entry->data.data(), entry->data.size())) {
        return false;
    }
    return journal.Append(kCaptureFile, entry->Line() + "\r\n");
}

bool ReadCapture(const std::string& simFolder, std::vector<CaptureEntry>* entries, bool withData) {
    entries->clear();
    std::string text;
    if (!ReadTextFile(simFolder + "\\" + kCaptureFile, &text)) {
        // No capture file: nothing was captured since the last clear.
        return GetFileAttributesA((simFolder + "\\" + kCaptureFile).c_str()) ==
               INVALID_FILE_ATTRIBUTES;
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        CaptureEntry entry;
        if (!CaptureEntry::ParseLine(line, &entry)) {
            return false;
        }
        if (entry.hasData && withData &&
            !ReadWholeFile(CaptureDataFolder(simFolder) + "\\" + entry.DataFileName(),
                           &entry.data)) {
            return false;
        }
        entries->push_back(entry);
    }
    return true;
}

void ClearCapture(FileJournal& journal, SimState* state) {
    journal.Remove(kCaptureFile);
    journal.RemoveFilesIn(kCaptureFolder);
    state->nextCaptureNumber = 1;
}

}  // namespace sim
