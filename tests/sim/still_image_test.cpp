// The still-image service side: instance creation, the device list, device
// creation, the registry entries of an installation, launch information and
// device notifications (application launch: launch_test.cpp).

#include <windows.h>

#include <dbt.h>
#include <tlhelp32.h>

#include <cstring>

#include "sim/escape_driver.h"
#include "tests/sim/sim_fixture.h"

namespace simtest {
namespace {

constexpr char kClassKey[] =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";

using CreateInstanceW = HRESULT(WINAPI*)(HINSTANCE, DWORD, IStillImageW**, LPUNKNOWN);
using CreateInstanceA = HRESULT(WINAPI*)(HINSTANCE, DWORD, IStillImageA**, LPUNKNOWN);

// A registry string value below the class key, or "<missing>".
std::string ClassValue(const std::string& subkey, const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string(kClassKey) + "\\" + subkey).c_str(), 0,
                      KEY_READ, &key) != ERROR_SUCCESS) {
        return "<missing>";
    }
    char value[1024] = {};
    DWORD size = sizeof(value) - 1;
    DWORD type = 0;
    LONG result =
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) {
        return "<missing>";
    }
    if (type == REG_DWORD) {
        DWORD number = 0;
        memcpy(&number, value, sizeof(number));
        return std::to_string(number);
    }
    return value;
}

class StillImage : public SimTest {};

size_t ThreadsOfThisProcess() {
    sim::HandleOwner snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    size_t count = 0;
    for (BOOL more = Thread32First(snapshot.get(), &entry); more;
         more = Thread32Next(snapshot.get(), &entry)) {
        count += entry.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
    }
    return count;
}

// A message-only window that collects what is posted to it.
class MessageWindow {
public:
    MessageWindow()
        : window_(CreateWindowA("STATIC", "subscriber", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                nullptr, nullptr)) {}
    ~MessageWindow() { DestroyWindow(window_); }
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;
    HWND get() const { return window_; }
    // Whether `message` waits in the window's queue (it is taken out).
    bool Took(UINT message) {
        MSG posted;
        return PeekMessageA(&posted, window_, message, message, PM_REMOVE) != FALSE;
    }

private:
    HWND window_;
};

TEST_F(StillImage, InstancesAreCreatedByNameForVersionTwoOnly) {
    auto createW = reinterpret_cast<CreateInstanceW>(
        reinterpret_cast<void*>(GetProcAddress(library_.module(), "StiCreateInstanceW")));
    auto createA = reinterpret_cast<CreateInstanceA>(
        reinterpret_cast<void*>(GetProcAddress(library_.module(), "StiCreateInstanceA")));
    ASSERT_TRUE(createW && createA) << "both named forms are exported";
    IStillImageW* wide = nullptr;
    EXPECT_EQ(STIERR_OLD_VERSION, createW(nullptr, 1, &wide, nullptr));
    EXPECT_EQ(CLASS_E_NOAGGREGATION,
              createW(nullptr, 2, &wide, reinterpret_cast<IUnknown*>(library_.sti())));
    ASSERT_EQ(S_OK, createW(nullptr, 2 | STI_VERSION_FLAG_UNICODE, &wide, nullptr));
    wide->Release();
    IStillImageA* ansi = nullptr;
    ASSERT_EQ(S_OK, createA(nullptr, 2, &ansi, nullptr));
    ansi->Release();
    std::vector<sim::CaptureEntry> instances = CaptureOf("instance");
    ASSERT_EQ(2u, instances.size()) << CaptureText();
    EXPECT_EQ("W", instances[0].Field("api"));
    EXPECT_EQ("0x01000002", instances[0].Field("version"));
    EXPECT_EQ("A", instances[1].Field("api"));
}

TEST_F(StillImage, DeviceListHoldsThePluggedScannersInScenarioOrder) {
    sim::DeviceConfig first = Scanner("First", "Velonix 40");
    first.hardwareConfig = 2;
    sim::DeviceConfig gone = Scanner("Gone");
    gone.plugged = false;
    sim::DeviceConfig last = Scanner("Last", "Brisko");
    last.deviceDescription = "Orlentex Brisko 2100 Plus";
    Install({first, gone, last});

    DWORD count = 0;
    void* buffer = nullptr;
    ASSERT_EQ(S_OK, library_.sti()->GetDeviceList(0, 0, &count, &buffer));
    ASSERT_EQ(2u, count);
    auto* records = static_cast<STI_DEVICE_INFORMATIONW*>(buffer);
    EXPECT_EQ(sizeof(STI_DEVICE_INFORMATIONW), records[0].dwSize);
    EXPECT_EQ(static_cast<DWORD>(StiDeviceTypeScanner) << 16, records[0].DeviceType);
    EXPECT_EQ(InternalName("0000"), std::wstring(records[0].szDeviceInternalName));
    EXPECT_EQ(2u, records[0].dwHardwareConfiguration) << "SCSI";
    EXPECT_EQ(std::wstring(L"Orlentex"), records[0].pszVendorDescription);
    EXPECT_EQ(std::wstring(L"Velonix 40"), records[0].pszDeviceDescription);
    EXPECT_EQ(InternalName("0002"), std::wstring(records[1].szDeviceInternalName))
        << "the unplugged scanner keeps its place in the class key";
    EXPECT_EQ(4u, records[1].dwHardwareConfiguration) << "USB";
    EXPECT_EQ(std::wstring(L"Orlentex Brisko 2100 Plus"), records[1].pszDeviceDescription);
    EXPECT_EQ(nullptr, LocalFree(buffer)) << "the list is freed with LocalFree";

    ComPtr<IStillImageA> ansi;
    auto createA = reinterpret_cast<CreateInstanceA>(
        reinterpret_cast<void*>(GetProcAddress(library_.module(), "StiCreateInstanceA")));
    ASSERT_EQ(S_OK, createA(nullptr, 2, ansi.out(), nullptr));
    ASSERT_EQ(S_OK, ansi->GetDeviceList(0, 0, &count, &buffer));
    ASSERT_EQ(2u, count);
    auto* ansiRecords = static_cast<STI_DEVICE_INFORMATIONA*>(buffer);
    EXPECT_STREQ("Velonix 40", ansiRecords[0].pszDeviceDescription);
    LocalFree(buffer);

    ASSERT_EQ(S_OK, library_.sti()->GetDeviceList(MAKELONG(0, StiDeviceTypeDigitalCamera), 0,
                                                  &count, &buffer));
    EXPECT_EQ(0u, count) << "no cameras here";
    LocalFree(buffer);
}

TEST_F(StillImage, DevicesAreCreatedByInternalNameOnly) {
    sim::DeviceConfig unplugged = Scanner("Off");
    unplugged.plugged = false;
    Install({Scanner("S"), unplugged});
    ComPtr<IStiDevice> device;
    std::wstring lower = L"{6bdd1fc6-810f-11d0-bec7-08002be2092f}\\0000";
    EXPECT_EQ(S_OK, library_.sti()->CreateDevice(&lower[0], 1, device.out(), nullptr))
        << "names compare without case";
    std::wstring unknown = InternalName("0007");
    EXPECT_EQ(STIERR_INVALID_DEVICE_NAME,
              library_.sti()->CreateDevice(&unknown[0], 1, device.out(), nullptr));
    std::wstring off = InternalName("0001");
    EXPECT_EQ(STIERR_INVALID_DEVICE_NAME,
              library_.sti()->CreateDevice(&off[0], 1, device.out(), nullptr));
    std::wstring name = InternalName("0000");
    EXPECT_EQ(STIERR_INVALID_PARAM,
              library_.sti()->CreateDevice(&name[0], 4, device.out(), nullptr));
    device.Reset();
    std::vector<sim::CaptureEntry> created = CaptureOf("create");
    ASSERT_EQ(4u, created.size()) << CaptureText();
    EXPECT_EQ("good", created[0].Field("result"));
    EXPECT_EQ("unknown", created[1].Field("result"));
    EXPECT_EQ("bad-mode", created[3].Field("result"));
    EXPECT_EQ(1u, CaptureOf("close").size()) << "the one device made was closed";
}

TEST_F(StillImage, RegistryEntriesAreWrittenAsAnInstallationWritesThem) {
    sim::DeviceConfig device = Scanner("S", "Brisko 2100");
    device.instance = "0003";
    device.disableNotifications = "1";
    device.launchApplicationsFor.emplace_back("Button2", "Tavrin");
    sim::DeviceConfig bare = Scanner("Bare");
    bare.registry = false;
    Install({device, bare});
    EXPECT_EQ("{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0003", ClassValue("0003", "DeviceID"));
    EXPECT_EQ("Brisko 2100", ClassValue("0003", "DriverDesc"));
    EXPECT_EQ("StillImage", ClassValue("0003", "SubClass"));
    EXPECT_EQ("\\\\.\\Usbscan0", ClassValue("0003", "CreateFileName"));
    EXPECT_EQ("1", ClassValue("0003\\DeviceData", "DisableNotifications"));
    EXPECT_EQ("*", ClassValue("0003\\Events\\Button1", "LaunchApplications"));
    EXPECT_EQ("Tavrin", ClassValue("0003\\Events\\Button2", "LaunchApplications"));
    EXPECT_EQ("{C77AE9C5-8C6E-11D2-977A-0000F87A926F}",
              ClassValue("0003\\Events\\Button2", "GUID"));
    EXPECT_EQ("<missing>", ClassValue("0001", "DeviceID")) << "Registry=0 writes nothing";

    std::string error;
    ASSERT_TRUE(sim::control::SetDeviceValue("S", "SubClass", "", &error)) << error;
    EXPECT_EQ("<missing>", ClassValue("0003", "SubClass")) << "an empty value is not written";
    ASSERT_TRUE(sim::control::EraseDeviceValue("S", "DisableNotifications", &error)) << error;
    EXPECT_EQ("<missing>", ClassValue("0003\\DeviceData", "DisableNotifications"));

    Install({bare});
    EXPECT_EQ("<missing>", ClassValue("0003", "DeviceID"))
        << "a device that left the scenario leaves the registry";
}

TEST_F(StillImage, LaunchInformationFollowsTheServicesCommandLineSwitches) {
    Install({Scanner("S")});
    std::string arguments;
    std::string error;
    ASSERT_TRUE(sim::control::LaunchArguments("S", "Button1", &arguments, &error)) << error;
    EXPECT_EQ(
        "/StiDevice:{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000 "
        "/StiEvent:{C00EB795-8C6E-11D2-977A-0000F87A926F}",
        arguments);
    std::string helper = "\"" + ExecutableFolder() + "sim_test_helper.exe\" launch-info ";
    EXPECT_EQ(0, RunProcess(helper + arguments));
    EXPECT_EQ(1, RunProcess(helper)) << "a program started without the switches was not launched";

    std::vector<sim::CaptureEntry> infos = CaptureOf("launch-info");
    ASSERT_EQ(2u, infos.size()) << CaptureText();
    EXPECT_EQ("S", infos[0].device);
    EXPECT_EQ("command-line", infos[0].Field("source"));
    EXPECT_EQ("{C00EB795-8C6E-11D2-977A-0000F87A926F}", infos[0].Field("event"));
    EXPECT_EQ("none", infos[1].Field("result"));
}

TEST_F(StillImage, TheScenariosLaunchBelongsToTheFirstProcessThatAsks) {
    Install({Scanner("S")});
    std::string error;
    ASSERT_TRUE(sim::control::SetLaunch("S", "button2lp", &error)) << error;
    wchar_t device[STI_MAX_INTERNAL_NAME_LENGTH] = {};
    wchar_t event[STI_MAX_INTERNAL_NAME_LENGTH] = {};
    DWORD code = 7;
    ASSERT_EQ(S_OK, library_.sti()->GetSTILaunchInformation(device, &code, event));
    EXPECT_EQ(InternalName(), std::wstring(device));
    EXPECT_EQ(std::wstring(L"{670B93E6-6746-4664-B70D-9B7D3B45F0CA}"), event);
    EXPECT_EQ(0u, code);
    EXPECT_EQ(S_OK, library_.sti()->GetSTILaunchInformation(device, nullptr, event))
        << "the same process asks again";
    std::string helper = "\"" + ExecutableFolder() + "sim_test_helper.exe\" launch-info";
    EXPECT_EQ(1, RunProcess(helper)) << "another process was not launched";
    ASSERT_TRUE(sim::control::SetLaunch("S", "{EE796ED2-D03C-41e7-95E5-AFE69119954C}", &error))
        << error;
    ASSERT_EQ(S_OK, library_.sti()->GetSTILaunchInformation(device, nullptr, event))
        << "a new launch is claimed afresh";
    EXPECT_EQ(std::wstring(L"{EE796ED2-D03C-41e7-95E5-AFE69119954C}"), event)
        << "a GUID is handed over as written";
    ASSERT_TRUE(sim::control::SetLaunch("", "", &error)) << error;
    EXPECT_EQ(STIERR_GENERIC, library_.sti()->GetSTILaunchInformation(device, nullptr, event));
}

TEST_F(StillImage, APressReachesSubscribersAndTheLastNotification) {
    Install({Scanner("S")});
    ComPtr<IStiDevice> device;
    Open(InternalName(), &device, false);
    STINOTIFY notify = {};
    EXPECT_EQ(STIERR_NOEVENTS, device->GetLastNotificationData(&notify)) << "nothing pressed yet";

    HANDLE signal = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    STISUBSCRIBE subscribe = {};
    subscribe.dwSize = sizeof(subscribe);
    subscribe.dwFlags = STI_SUBSCRIBE_FLAG_EVENT;
    subscribe.hEvent = signal;
    ASSERT_EQ(S_OK, device->Subscribe(&subscribe));
    EXPECT_EQ(STIERR_HANDLEEXISTS, device->Subscribe(&subscribe));

    std::string error;
    ASSERT_TRUE(sim::control::Press("S", "Button3LP", Bytes{9, 8}, &error)) << error;
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(signal, 5000)) << "the subscriber was not woken";
    ASSERT_EQ(S_OK, device->GetLastNotificationData(&notify));
    EXPECT_TRUE(IsEqualGUID(
        notify.guidNotificationCode,
        GUID{0xD256E77B, 0x02C1, 0x4777, {0x84, 0x2C, 0x2B, 0xD9, 0xCE, 0x64, 0x73, 0x7F}}));
    EXPECT_EQ(9, notify.abNotificationData[0]);
    EXPECT_EQ(8, notify.abNotificationData[1]);

    ASSERT_EQ(S_OK, device->UnSubscribe());
    ASSERT_TRUE(sim::control::Press("S", "Button1", Bytes(), &error)) << error;
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(signal, 300))
        << "woken after UnSubscribe";
    CloseHandle(signal);
    EXPECT_FALSE(sim::control::Press("S", "Button9", Bytes(), &error)) << "no such event";
}

// The service tells a subscriber from a process of its own: a press by
// simctl sets the subscriber's event or posts its message to its window
// before simctl ends, and subscribing starts no thread in the subscriber.
TEST_F(StillImage, APressFromAnotherProcessReachesEitherFormOfSubscriber) {
    constexpr UINT kNotifyMessage = WM_APP + 7;
    MessageWindow window;
    ASSERT_NE(nullptr, window.get());
    sim::HandleOwner signal(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    auto told = [&](DWORD flags) {
        return flags == STI_SUBSCRIBE_FLAG_EVENT
                   ? WaitForSingleObject(signal.get(), 0) == WAIT_OBJECT_0
                   : window.Took(kNotifyMessage);
    };
    const std::string press = "\"" + ExecutableFolder() + "simctl.exe\" press S Button1";
    struct Case {
        const char* by;
        DWORD flags;
    } cases[] = {{"event", STI_SUBSCRIBE_FLAG_EVENT}, {"window", STI_SUBSCRIBE_FLAG_WINDOW}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.by);
        Install({Scanner("S")});
        ComPtr<IStiDevice> device;
        Open(InternalName(), &device, false);
        STISUBSCRIBE subscribe = {};
        subscribe.dwSize = sizeof(subscribe);
        subscribe.dwFlags = c.flags;
        if (c.flags == STI_SUBSCRIBE_FLAG_EVENT) {
            subscribe.hEvent = signal.get();
        } else {
            subscribe.hWndNotify = window.get();
            subscribe.uiNotificationMessage = kNotifyMessage;
        }
        size_t threads = ThreadsOfThisProcess();
        ASSERT_EQ(S_OK, device->Subscribe(&subscribe));
        EXPECT_EQ(threads, ThreadsOfThisProcess()) << "subscribing started a thread here";

        ASSERT_EQ(0, RunProcess(press)) << "simctl press failed";
        EXPECT_TRUE(told(c.flags)) << "the subscriber was not told";
        EXPECT_FALSE(told(c.flags)) << "told more than once";
        ASSERT_EQ(S_OK, device->UnSubscribe());
        ASSERT_EQ(0, RunProcess(press)) << "simctl press failed";
        EXPECT_FALSE(told(c.flags)) << "told after UnSubscribe";

        std::vector<sim::CaptureEntry> subscribes = CaptureOf("subscribe");
        ASSERT_EQ(1u, subscribes.size()) << CaptureText();
        EXPECT_EQ(c.by, subscribes[0].Field("by"));
        std::vector<sim::CaptureEntry> notifies = CaptureOf("notify");
        ASSERT_EQ(2u, notifies.size()) << CaptureText();
        EXPECT_EQ("1", notifies[0].Field("subscribers"));
        EXPECT_EQ("0", notifies[1].Field("subscribers"));
    }
}

// A subscriber whose process ended still subscribed is counted, but the
// press passes over its lost event or window and tells the living one.
TEST_F(StillImage, ASubscriberThatEndedDoesNotKeepAPressFromTheOthers) {
    for (const char* form : {"event", "window"}) {
        SCOPED_TRACE(form);
        ASSERT_TRUE(sim::control::Reset()) << "the last case's subscriber stays otherwise";
        Install({Scanner("S")});
        ASSERT_EQ(0, RunProcess("\"" + ExecutableFolder() + "sim_test_helper.exe\" " +
                                "subscribe-and-exit " + form))
            << "the helper could not subscribe";
        ComPtr<IStiDevice> device;
        Open(InternalName(), &device, false);
        sim::HandleOwner signal(CreateEventA(nullptr, FALSE, FALSE, nullptr));
        STISUBSCRIBE subscribe = {};
        subscribe.dwSize = sizeof(subscribe);
        subscribe.dwFlags = STI_SUBSCRIBE_FLAG_EVENT;
        subscribe.hEvent = signal.get();
        ASSERT_EQ(S_OK, device->Subscribe(&subscribe));

        std::string error;
        ASSERT_TRUE(sim::control::Press("S", "Button2", Bytes(), &error)) << error;
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(signal.get(), 0))
            << "the living subscriber was not told";
        std::vector<sim::CaptureEntry> notifies = CaptureOf("notify");
        ASSERT_EQ(1u, notifies.size()) << CaptureText();
        EXPECT_EQ("2", notifies[0].Field("subscribers"));
        EXPECT_EQ(S_OK, device->UnSubscribe());
    }
}

std::string g_arrivalPath;
WPARAM g_arrivalEvent = 0;

LRESULT CALLBACK ArrivalProbe(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DEVICECHANGE && lParam) {
        auto* record = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_A*>(lParam);
        if (record->dbcc_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
            g_arrivalEvent = wParam;
            g_arrivalPath = record->dbcc_name;
        }
        return TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// simctl plugs from another process and sends the arrival message to the
// windows of this one, with the scanner's USB device path.
TEST_F(StillImage, SimctlPlugSendsTheDeviceArrivalToTopLevelWindows) {
    sim::DeviceConfig device = Scanner("S");
    device.plugged = false;
    device.usbVendorId = 0x1A2B;
    device.usbProductId = 0x0C0D;
    Install({device});

    g_arrivalPath.clear();
    g_arrivalEvent = 0;
    WNDCLASSA windowClass = {};
    windowClass.lpszClassName = "SimArrivalProbe";
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpfnWndProc = ArrivalProbe;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA("SimArrivalProbe", "probe", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(nullptr, window);

    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    std::string line = "\"" + ExecutableFolder() + "simctl.exe\" plug S";
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    CloseHandle(process.hThread);
    // Answer the sent message while simctl runs.
    while (MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 30000, QS_ALLINPUT) ==
           WAIT_OBJECT_0 + 1) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&message);
        }
    }
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    DestroyWindow(window);
    EXPECT_EQ(0u, code) << "simctl plug failed";
    EXPECT_EQ(static_cast<WPARAM>(DBT_DEVICEARRIVAL), g_arrivalEvent);
    EXPECT_EQ("\\\\?\\USB#Vid_1a2b&Pid_0c0d#S#{6bdd1fc6-810f-11d0-bec7-08002be2092f}",
              g_arrivalPath);

    DWORD count = 0;
    void* buffer = nullptr;
    ASSERT_EQ(S_OK, library_.sti()->GetDeviceList(0, 0, &count, &buffer));
    LocalFree(buffer);
    EXPECT_EQ(1u, count) << "the scanner is listed once plugged";
}

}  // namespace
}  // namespace simtest
