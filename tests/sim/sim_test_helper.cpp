// sim_test_helper: runs one emulator client action in a process of its own,
// for the tests that need a second process (a lock holder that ends, a
// subscriber that ends, a program started with the service's launch
// switches, the same session in another process).
//
//   sim_test_helper lock-and-exit INSTANCE   lock the device and end without unlocking
//   sim_test_helper lock-for INSTANCE MS EVENT
//                                            lock the device, set the named event, hold
//                                            the lock MS milliseconds (as a capture
//                                            program does while it scans), unlock
//   sim_test_helper subscribe-and-exit FORM  subscribe device 0000 by event or window
//                                            and end without unsubscribing
//   sim_test_helper launch-info [SWITCHES]   ask for the launch information (exit 0 on S_OK)
//   sim_test_helper session                  run the reference session
//   sim_test_helper installed-session        install the reference scenario, then run it
//   sim_test_helper hold-files EVENT         take the emulator folder's files lock, set the
//                                            named event and wait until killed

#include <cstring>
#include <string>

#include "sim/shared_state.h"
#include "sim/sim_files.h"
#include "tests/sim/reference_session.h"
#include "tests/sim/sti_client.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    std::string action = argv[1];
    if (action == "session") {
        return simtest::RunReferenceSession() ? 0 : 1;
    }
    if (action == "installed-session") {
        return simtest::InstallReferenceScenario() && simtest::RunReferenceSession() ? 0 : 1;
    }
    if (action == "hold-files" && argc == 3) {
        std::string folder;
        if (!sim::SimFolder(&folder)) {
            return 1;
        }
        sim::FilesHold hold(folder);
        HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
        if (!hold.held() || !ready) {
            return 1;
        }
        SetEvent(ready);
        CloseHandle(ready);
        Sleep(INFINITE);
    }
    simtest::StiLibrary library;
    if (!library.ok()) {
        return 2;
    }
    if (action == "lock-and-exit" && argc == 3) {
        simtest::ComPtr<IStiDevice> device;
        if (FAILED(library.Create(simtest::InternalName(argv[2]), device.out())) ||
            FAILED(device->LockDevice(1000))) {
            return 1;
        }
        // Ends with the lock held and the device never released.
        ExitProcess(0);
    }
    if (action == "lock-for" && argc == 5) {
        simtest::ComPtr<IStiDevice> device;
        if (FAILED(library.Create(simtest::InternalName(argv[2]), device.out())) ||
            FAILED(device->LockDevice(1000))) {
            return 1;
        }
        HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[4]);
        if (ready) {
            SetEvent(ready);
            CloseHandle(ready);
        }
        Sleep(static_cast<DWORD>(std::stoul(argv[3])));
        return SUCCEEDED(device->UnLockDevice()) ? 0 : 1;
    }
    if (action == "subscribe-and-exit" && argc == 3) {
        std::string form = argv[2];
        simtest::ComPtr<IStiDevice> device;
        if (FAILED(library.Create(simtest::InternalName(), device.out()))) {
            return 1;
        }
        STISUBSCRIBE subscribe = {};
        subscribe.dwSize = sizeof(subscribe);
        if (form == "event") {
            subscribe.dwFlags = STI_SUBSCRIBE_FLAG_EVENT;
            subscribe.hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        } else {
            subscribe.dwFlags = STI_SUBSCRIBE_FLAG_WINDOW;
            subscribe.hWndNotify = CreateWindowA("STATIC", "subscriber", 0, 0, 0, 0, 0,
                                                 HWND_MESSAGE, nullptr, nullptr, nullptr);
            subscribe.uiNotificationMessage = WM_APP;
        }
        if (FAILED(device->Subscribe(&subscribe))) {
            return 1;
        }
        // Ends still subscribed; the event or window goes with the process.
        ExitProcess(0);
    }
    if (action == "launch-info") {
        wchar_t device[STI_MAX_INTERNAL_NAME_LENGTH] = {};
        wchar_t event[STI_MAX_INTERNAL_NAME_LENGTH] = {};
        return library.sti()->GetSTILaunchInformation(device, nullptr, event) == S_OK ? 0 : 1;
    }
    return 2;
}
