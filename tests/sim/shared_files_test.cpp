// The emulator's files as other programs see them: the capture and the panel
// memory are on disk once the last process using the folder has ended or when
// asked for, a folder removed whole does not get back what was waiting for
// it, and a process killed while it holds the folder's lock does not stop the
// others.

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "sim/sim_files.h"
#include "tests/sim/reference_session.h"
#include "tests/sim/sim_fixture.h"

namespace simtest {
namespace {

constexpr char kReadyEvent[] = "TavrinSharedFilesTestReady";
constexpr DWORD kTakeOverMs = 10000;  // generous: a waiter looks at the holder every 500 ms

std::string HelperCommand(const std::string& arguments) {
    return "\"" + ExecutableFolder() + "sim_test_helper.exe\" " + arguments;
}

// True when the folder is gone afterwards.
bool RemoveFolderWhole(const std::string& folder) {
    std::string from = folder + '\0';
    SHFILEOPSTRUCTA operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationA(&operation);
    return GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES;
}

bool FileText(const std::string& path, std::string* text) {
    sim::Bytes data;
    if (!sim::ReadWholeFile(path, &data)) {
        return false;
    }
    text->assign(data.begin(), data.end());
    return true;
}

class SharedFiles : public SimTest {};

TEST_F(SharedFiles, WhatAProcessLeftIsOnDiskOnceTheLastProcessOfTheFolderEnded) {
    // The reference session in this process, read through the control library.
    ASSERT_TRUE(InstallReferenceScenario());
    ASSERT_TRUE(RunReferenceSession()) << CaptureText();
    std::string expected;
    ASSERT_TRUE(sim::control::ReadCaptureText(&expected));
    std::vector<sim::CaptureEntry> entries = Capture();
    sim::control::PanelState panel = Panel("A");
    ASSERT_FALSE(panel.images.empty());

    // The same in a folder that no other process uses, in a process that
    // then ends: its files are read as a viewer or a script reads them.
    std::string alone = folder_ + "-alone";
    ASSERT_TRUE(RemoveFolderWhole(alone)) << "left by an earlier run";
    ASSERT_TRUE(SetEnvironmentVariableA("TAVRIN_SIM_DIR", alone.c_str()));
    int code = RunProcess(HelperCommand("installed-session"));
    ASSERT_TRUE(SetEnvironmentVariableA("TAVRIN_SIM_DIR", folder_.c_str()));
    ASSERT_EQ(0, code) << "the session failed in the helper process";

    std::string written;
    ASSERT_TRUE(FileText(alone + "\\capture.txt", &written));
    EXPECT_EQ(expected, written);
    for (const sim::CaptureEntry& entry : entries) {
        if (!entry.hasData) {
            continue;
        }
        sim::Bytes data;
        EXPECT_TRUE(sim::ReadWholeFile(alone + "\\capture\\" + entry.DataFileName(), &data) &&
                    data == entry.data)
            << "the data file of entry " << entry.number;
    }
    sim::Bytes images;
    EXPECT_TRUE(sim::ReadWholeFile(alone + "\\panel\\a\\images.bin", &images) &&
                images == panel.images)
        << "the panel memory on disk";
    EXPECT_TRUE(RemoveFolderWhole(alone));
}

// A viewer that reads the folder while a resident program keeps the emulator
// in use asks for what is waiting to be written first.
TEST_F(SharedFiles, AFlushPutsWhatIsWaitingOnDiskWhileTheFolderIsInUse) {
    ASSERT_TRUE(InstallReferenceScenario());
    ASSERT_TRUE(RunReferenceSession()) << CaptureText();
    sim::control::PanelState panel = Panel("A");
    ASSERT_FALSE(panel.images.empty());
    ASSERT_TRUE(sim::control::WritePendingFiles());
    sim::Bytes images;
    EXPECT_TRUE(sim::ReadWholeFile(folder_ + "\\panel\\a\\images.bin", &images) &&
                images == panel.images)
        << "the panel memory on disk";
}

TEST_F(SharedFiles, AFolderRemovedWholeDoesNotGetBackWhatWasWaiting) {
    Install({Scanner("S")});
    ComPtr<IStiDevice> device;
    Open(InternalName(), &device);
    ASSERT_EQ(S_OK, PassThrough(device.get(), Form::kNative, InquiryCdb(), Dir::kIn, 96).hr);
    device.Reset();
    ASSERT_TRUE(RemoveFolderWhole(folder_)) << "removed while nothing holds a file open";

    std::string text;
    ASSERT_TRUE(sim::control::ReadCaptureText(&text));
    EXPECT_EQ("", text);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((folder_ + "\\capture.txt").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((folder_ + "\\capture").c_str()));
}

DWORD WINAPI ReadCaptureOnThread(void* text) {
    return sim::control::ReadCaptureText(static_cast<std::string*>(text)) ? 0 : 1;
}

TEST_F(SharedFiles, AProcessKilledHoldingTheFolderDoesNotStopTheOthers) {
    Install({Scanner("S")});
    ComPtr<IStiDevice> device;
    Open(InternalName(), &device);
    ASSERT_EQ(S_OK, PassThrough(device.get(), Form::kNative, InquiryCdb(), Dir::kIn, 96).hr);

    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, kReadyEvent);
    ASSERT_NE(nullptr, ready);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION holder = {};
    std::string line = HelperCommand(std::string("hold-files ") + kReadyEvent);
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &holder));
    CloseHandle(holder.hThread);
    DWORD wait = WaitForSingleObject(ready, 30000);
    CloseHandle(ready);
    TerminateProcess(holder.hProcess, 1);
    WaitForSingleObject(holder.hProcess, INFINITE);
    CloseHandle(holder.hProcess);
    ASSERT_EQ(WAIT_OBJECT_0, wait) << "the helper did not take the lock";

    // Without a take-over the reader waits for ever: it runs on a thread of
    // its own so that the test fails instead.
    std::string text;
    HANDLE reader = CreateThread(nullptr, 0, ReadCaptureOnThread, &text, 0, nullptr);
    ASSERT_NE(nullptr, reader);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(reader, kTakeOverMs))
        << "the lock of a killed process was never taken over";
    DWORD code = 1;
    GetExitCodeThread(reader, &code);
    CloseHandle(reader);
    EXPECT_EQ(0u, code);
    EXPECT_NE(std::string::npos, text.find(" scsi S form=native esc=0x0001 cdb=120000006000 "))
        << "the command before the kill is still in the capture:\n"
        << text;
    EXPECT_EQ(S_OK, PassThrough(device.get(), Form::kNative, InquiryCdb(), Dir::kIn, 96).hr);
}

}  // namespace
}  // namespace simtest
