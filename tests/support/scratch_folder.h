#pragma once
// A fresh folder below the temporary folder for one test, removed with its
// files at the end, and small helpers to write files into it byte for byte.

#include <windows.h>

#include <string>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string File(const char* name) const { return m_path + "\\" + name; }
    // Writes content as it is (no conversion) and returns the file's path.
    std::string Write(const char* name, const std::string& content) const;

private:
    std::string m_path;
};
