// e2e_file_helper: another program's hands on a shared file, in a process of
// its own, for the end-to-end tests.
//
//   e2e_file_helper hold FILE MS EVENT
//       opens FILE for reading and writing without sharing, sets the named
//       event, keeps it open MS milliseconds and closes it
//   e2e_file_helper rewrite FILE MS EVENT
//       rewrites FILE in place, again and again for MS milliseconds, the way
//       a companion program saves it: open for writing (others may read),
//       cut to nothing, write the old content back in pieces, close; sets the
//       named event once the first rewrite has begun
//
// Exit code 0 when it did what it was asked, 1 when the file could not be
// opened, 2 for a wrong command line.

#include <windows.h>

#include <string>
#include <vector>

namespace {

constexpr DWORD kPieces = 4;
constexpr DWORD kPiecePauseMs = 10;
constexpr DWORD kRewritePauseMs = 20;

void Signal(const char* eventName) {
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, eventName);
    if (ready) {
        SetEvent(ready);
        CloseHandle(ready);
    }
}

int Hold(const char* file, DWORD ms, const char* eventName) {
    HANDLE held = CreateFileA(file, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        return 1;
    }
    Signal(eventName);
    Sleep(ms);
    CloseHandle(held);
    return 0;
}

bool ReadWhole(const char* file, std::vector<char>& content) {
    HANDLE opened = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD size = GetFileSize(opened, nullptr);
    content.resize(size);
    DWORD read = 0;
    bool ok = ReadFile(opened, content.data(), size, &read, nullptr) && read == size;
    CloseHandle(opened);
    return ok;
}

int Rewrite(const char* file, DWORD ms, const char* eventName) {
    std::vector<char> content;
    if (!ReadWhole(file, content)) {
        return 1;
    }
    DWORD piece = static_cast<DWORD>(content.size() + kPieces - 1) / kPieces;
    ULONGLONG end = GetTickCount64() + ms;
    bool signalled = false;
    while (GetTickCount64() < end) {
        HANDLE opened = CreateFileA(file, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (opened == INVALID_HANDLE_VALUE) {
            // A reader that refuses to share writing has it for a moment.
            Sleep(1);
            continue;
        }
        if (!signalled) {
            Signal(eventName);
            signalled = true;
        }
        for (DWORD at = 0; at < content.size(); at += piece) {
            DWORD length = static_cast<DWORD>(content.size()) - at < piece
                               ? static_cast<DWORD>(content.size()) - at
                               : piece;
            DWORD written = 0;
            WriteFile(opened, content.data() + at, length, &written, nullptr);
            Sleep(kPiecePauseMs);
        }
        CloseHandle(opened);
        Sleep(kRewritePauseMs);
    }
    return signalled ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        return 2;
    }
    std::string action = argv[1];
    DWORD ms = static_cast<DWORD>(std::stoul(argv[3]));
    if (action == "hold") {
        return Hold(argv[2], ms, argv[4]);
    }
    if (action == "rewrite") {
        return Rewrite(argv[2], ms, argv[4]);
    }
    return 2;
}
