#include "frame/profile_section.h"

#include <vector>

#include <cstring>

namespace {

constexpr DWORD kSectionBytes = 65536;

// The profile functions drop one pair of matching quotes around a value.
std::string WithoutQuotes(const std::string& value) {
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace

ProfileSection::ProfileSection(const char* section, const char* file)
    : m_section(section), m_file(file) {
    std::vector<char> buffer(kSectionBytes);
    DWORD length = GetPrivateProfileSectionA(section, buffer.data(), kSectionBytes, file);
    if (length >= kSectionBytes - 2) {
        return;
    }
    // "key=value" or a bare "key" (a line without '='), each ended by a NUL.
    for (const char* line = buffer.data(); *line; line += std::strlen(line) + 1) {
        const char* equals = std::strchr(line, '=');
        if (equals) {
            m_entries.push_back({std::string(line, equals), equals + 1});
        } else {
            m_entries.push_back({line, ""});
        }
    }
    m_complete = true;
}

const ProfileSection::Entry* ProfileSection::Find(const char* key) const {
    for (const Entry& entry : m_entries) {
        if (_stricmp(entry.key.c_str(), key) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

std::string ProfileSection::String(const char* key, size_t bufferBytes) const {
    const Entry* entry = m_complete ? Find(key) : nullptr;
    // A value that may not fit is cut by the profile functions, perhaps
    // inside a double-byte character: such values are asked for one by one.
    if (m_complete && (!entry || entry->value.size() + 2 < bufferBytes)) {
        return entry ? WithoutQuotes(entry->value) : std::string();
    }
    std::vector<char> value(bufferBytes, '\0');
    GetPrivateProfileStringA(m_section.c_str(), key, "", value.data(),
                             static_cast<DWORD>(bufferBytes), m_file.c_str());
    value.back() = '\0';
    return value.data();
}

UINT ProfileSection::Int(const char* key, int defaultValue) const {
    if (m_complete) {
        const Entry* entry = Find(key);
        std::string value = entry ? WithoutQuotes(entry->value) : std::string();
        // The plain forms; anything else (signs, blanks, trailing text) is
        // left to the profile function's own number parsing.
        if (value.empty()) {
            return static_cast<UINT>(defaultValue);
        }
        if (value.size() == 1 && value[0] >= '0' && value[0] <= '9') {
            return static_cast<UINT>(value[0] - '0');
        }
    }
    return GetPrivateProfileIntA(m_section.c_str(), key, defaultValue, m_file.c_str());
}
