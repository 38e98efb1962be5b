/*
 * Makes a folder under the temporary folder named from the process id and a per-process counter,
 * such as "tavrin-1234-2" for the second folder in process 1234. Parallel test processes and
 * several folders in one process therefore never share a name. The destructor deletes the files it
 * finds, then the folder.
 */
#include "tests/support/scratch_folder.h"

#include <cstdio>

ScratchFolder::ScratchFolder() {
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof(temp), temp);
    static int counter = 0;
    char name[64];
    std::snprintf(name, sizeof(name), "tavrin-%lu-%d", GetCurrentProcessId(), ++counter);
    m_path = std::string(temp) + name;
    CreateDirectoryA(m_path.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((m_path + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            DeleteFileA(File(entry.cFileName).c_str());
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryA(m_path.c_str());
}

std::string ScratchFolder::Write(const char* name, const std::string& content) const {
    std::string file = File(name);
    // If the file cannot be opened, nothing is written but its path is still returned.
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(content.data(), 1, content.size(), out);
        std::fclose(out);
    }
    return file;
}
