#pragma once
// One section of an INI file read with a single profile call and answered
// from memory exactly as the key-by-key profile functions would answer. A job
// table load reads over two hundred keys of the job file and the panel
// messages fifty of the language file; under Wine every
// GetPrivateProfileString call opens and checks the file again, which cost
// tens of milliseconds on every button press.

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

class ProfileSection {
public:
    ProfileSection(const char* section, const char* file);

    // GetPrivateProfileStringA with an empty default and a buffer of
    // bufferBytes: at most bufferBytes - 1 characters.
    std::string String(const char* key, size_t bufferBytes) const;
    // GetPrivateProfileIntA.
    UINT Int(const char* key, int defaultValue) const;

private:
    struct Entry {
        std::string key;
        std::string value;  // quotes as in the file
    };
    const Entry* Find(const char* key) const;

    std::string m_section;
    std::string m_file;
    // False when the section did not fit the buffer: then every value is
    // asked of the profile functions one by one.
    bool m_complete = false;
    std::vector<Entry> m_entries;  // file order; the first of equal keys counts
};
