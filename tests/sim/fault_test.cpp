// Fault injection and scenario changes while sti.dll is loaded and devices
// are open: each takes effect at the next call.

#include "device/sti_escape.h"
#include "sim/escape_driver.h"
#include "tests/sim/sim_fixture.h"

namespace simtest {
namespace {

class Faults : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        Install({Scanner("S")});
        Open(InternalName(), &sti_);
    }

    void SetFault(int number, const std::string& rule) {
        std::string error;
        ASSERT_TRUE(sim::control::SetFault("S", number, rule, &error)) << error;
    }

    void Set(const std::string& key, const std::string& value) {
        std::string error;
        ASSERT_TRUE(sim::control::SetDeviceValue("S", key, value, &error)) << error;
    }

    PassResult Tur(Form form = Form::kNative) {
        return PassThrough(sti_.get(), form, TestUnitReadyCdb(), Dir::kNone, 0);
    }

    ComPtr<IStiDevice> sti_;
};

TEST_F(Faults, RulesShapeTheAnswerOfTheCommandsTheyMatch) {
    struct Case {
        const char* rule;
        HRESULT hr;
        uint32_t status;
    } cases[] = {
        {"cdb=00 check 02 04 01", sim::kHrCheckCondition, 0x0204},
        {"cdb=00 fail 0x80004005 0xE5", E_FAIL, 0xE5},
        {"cdb=00 fail 0x8007001F", static_cast<HRESULT>(0x8007001F), 0x04},
        {"escape=1 fail 0x80004005", E_FAIL, 0x04},
        {"cdb=12 check 05 24 00", S_OK, 0x01},  // another command: untouched
    };
    for (const Case& c : cases) {
        SetFault(1, c.rule);
        for (Form form : {Form::kNative, Form::kWow64}) {
            PassResult result = Tur(form);
            EXPECT_EQ(c.hr, result.hr) << c.rule;
            EXPECT_EQ(c.status, result.status) << c.rule;
        }
    }
    SetFault(1, "cdb=00 check 02 04 01");
    Tur();
    PassResult sense = PassThrough(sti_.get(), Form::kNative, RequestSenseCdb(), Dir::kIn, 14);
    EXPECT_EQ(0x02, sense.data[2]) << "NOT READY from the rule";
    EXPECT_EQ(0x04, sense.data[12]);
    EXPECT_EQ(0x01, sense.data[13]);
}

TEST_F(Faults, AfterAndTimesPickWhichMatchingCallsAreHit) {
    SetFault(1, "cdb=00 fail 0x80004005 after=1 times=2");
    std::vector<HRESULT> answers;
    for (int i = 0; i < 5; ++i) {
        answers.push_back(Tur().hr);
    }
    EXPECT_EQ((std::vector<HRESULT>{S_OK, E_FAIL, E_FAIL, S_OK, S_OK}), answers);
    SetFault(1, "cdb=00 fail 0x80004005 times=1");
    EXPECT_EQ(E_FAIL, Tur().hr) << "a changed rule counts from zero";
}

TEST_F(Faults, QueryEscapesFailAsTheirRulesSay) {
    SetFault(1, "escape=5 fail 0x80004005");
    uint32_t mode = 0;
    DWORD actual = 0;
    EXPECT_EQ(E_FAIL, QueryEventMode(sti_.get(), false, &mode, &actual));
    EXPECT_EQ(1u, mode) << "the preset value stays when the escape fails";
    uint8_t protocol = 0;
    EXPECT_EQ(S_OK, QueryProtocol(sti_.get(), true, &protocol, &actual));
}

TEST_F(Faults, ABusyScannerAnswersEFailWithStatusE5AndKeepsNoSense) {
    Set("Busy", "1");
    for (Form form : {Form::kNative, Form::kWow64}) {
        PassResult result = Tur(form);
        EXPECT_EQ(E_FAIL, result.hr);
        EXPECT_EQ(sti_escape::kDriverStatusBusy, result.status);
    }
    Set("Busy", "0");
    PassResult sense = PassThrough(sti_.get(), Form::kNative, RequestSenseCdb(), Dir::kIn, 14);
    EXPECT_EQ(0x00, sense.data[2]) << "busy is not a target condition";
}

// sti.dll reads the scenario and the state again only when they changed
// since it last saw them: a change made by another process, even one of the
// same size within the same second, must be seen at the next call.
TEST_F(Faults, ChangesMadeByAnotherProcessReachAnOpenDeviceAtItsNextCall) {
    std::string simctl = "\"" + ExecutableFolder() + "simctl.exe\" ";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(0, RunProcess(simctl + "set S Busy 1"));
        EXPECT_EQ(E_FAIL, Tur().hr) << "the busy scanner was not seen";
        ASSERT_EQ(0, RunProcess(simctl + "set S Busy 0"));
        EXPECT_EQ(S_OK, Tur().hr) << "the scanner was still seen busy";
    }
    // The state too: the capture numbers go on where the other process left
    // them, and the notification it stored is read here.
    size_t before = Capture().size();
    ASSERT_EQ(0, RunProcess(simctl + "press S Button1"));
    EXPECT_EQ(S_OK, Tur().hr);
    STINOTIFY notify = {};
    notify.dwSize = sizeof(notify);
    EXPECT_EQ(S_OK, sti_->GetLastNotificationData(&notify)) << "the press was not seen";
    std::vector<sim::CaptureEntry> entries = Capture();
    ASSERT_GT(entries.size(), before + 2);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(static_cast<int>(i + 1), static_cast<int>(entries[i].number)) << CaptureText();
    }
}

TEST_F(Faults, ScenarioChangesReachAnOpenDeviceAtItsNextCall) {
    Set("Offline", "1");
    EXPECT_EQ(sim::kHrOffline, Tur().hr);
    Set("Offline", "0");
    EXPECT_EQ(S_OK, Tur().hr);
    Set("Product", "Veloview 9");
    PassResult inquiry = PassThrough(sti_.get(), Form::kNative, InquiryCdb(), Dir::kIn, 96);
    ASSERT_EQ(S_OK, inquiry.hr);
    EXPECT_EQ("Veloview 9      ",
              std::string(inquiry.data.begin() + 16, inquiry.data.begin() + 32));
    Set("EventMode", "1");
    uint32_t mode = 0;
    DWORD actual = 0;
    ASSERT_EQ(S_OK, QueryEventMode(sti_.get(), false, &mode, &actual));
    EXPECT_EQ(1u, mode);
}

// Milliseconds on the performance counter: the tick count can lag a real
// wait by a tick.
double NowMs() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return now.QuadPart * 1000.0 / frequency.QuadPart;
}

TEST_F(Faults, ASlowScannerAnswersNoSoonerThanItsDelay) {
    Set("Delay", "300");
    double start = NowMs();
    EXPECT_EQ(S_OK, Tur().hr);
    EXPECT_GE(NowMs() - start, 290.0);
    SetFault(1, "cdb=12 delay 200");
    start = NowMs();
    EXPECT_EQ(S_OK, PassThrough(sti_.get(), Form::kNative, InquiryCdb(), Dir::kIn, 96).hr);
    EXPECT_GE(NowMs() - start, 490.0) << "a delay rule adds to the scanner's delay";
}

TEST_F(Faults, UnplugInTheMiddleOfAnUploadLeavesTheScannerGone) {
    SetFault(1, "cdb=e1..b5....02 unplug times=1");
    Bytes part(4864, 0x11);
    ASSERT_EQ(S_OK, PassThrough(sti_.get(), Form::kNative, VendorWriteCdb(0xB5, 1, 4864), Dir::kOut,
                                4864, part)
                        .hr);
    PassResult second = PassThrough(sti_.get(), Form::kNative, VendorWriteCdb(0xB5, 2, 4864),
                                    Dir::kOut, 4864, part);
    EXPECT_EQ(sim::kHrDeviceGone, second.hr);
    EXPECT_EQ(0x04u, second.status);
    EXPECT_EQ(sim::kHrDeviceGone, Tur().hr) << "every later call fails";
    EXPECT_EQ(sim::kHrOffline, sti_->LockDevice(0));

    DWORD count = 9;
    void* buffer = nullptr;
    ASSERT_EQ(S_OK, library_.sti()->GetDeviceList(0, 0, &count, &buffer));
    LocalFree(buffer);
    EXPECT_EQ(0u, count) << "the scanner left the device list";
    EXPECT_TRUE(Panel("S").images.empty()) << "an unplugged scanner forgets its panel";
    std::vector<sim::CaptureEntry> unplugs = CaptureOf("unplug");
    ASSERT_EQ(1u, unplugs.size()) << CaptureText();
    EXPECT_EQ("fault", unplugs[0].Field("by"));

    std::string error;
    ASSERT_TRUE(sim::control::Plug("S", false, &error)) << error;
    EXPECT_EQ(sim::kHrDeviceGone, Tur().hr) << "a device object from before the unplug stays dead";
    ComPtr<IStiDevice> again;
    Open(InternalName(), &again);
    EXPECT_EQ(S_OK, PassThrough(again.get(), Form::kNative, VendorWriteCdb(0xB5, 1, 4864),
                                Dir::kOut, 4864, part)
                        .hr);
    EXPECT_EQ(S_OK, PassThrough(again.get(), Form::kNative, VendorWriteCdb(0xB5, 2, 4864),
                                Dir::kOut, 4864, part)
                        .hr)
        << "times=1: the rule is spent";
}

TEST_F(Faults, AScenarioWithErrorsIsRefusedByTheControlLibraryAndReportedBySti) {
    std::string error;
    EXPECT_FALSE(sim::control::SetFault("S", 2, "cdb=zz check 05 24 00", &error));
    EXPECT_NE(std::string::npos, error.find("Fault2")) << error;
    EXPECT_FALSE(sim::control::SetDeviceValue("S", "Protocl", "1", &error)) << "a misspelt key";
    EXPECT_FALSE(sim::control::SetDeviceValue("S", "Protocol", "3", &error));

    // A scenario file edited by hand: sti.dll goes on with the valid parts
    // and reports the rest once in the capture.
    std::string folder;
    ASSERT_TRUE(sim::control::Folder(&folder));
    std::string text =
        "[Scenario]\r\nDevices=S\r\n[Device.S]\r\nProtocol=7\r\nFault1=cdb=00 sing\r\n";
    HANDLE file = CreateFileA((folder + "\\scenario.ini").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    EXPECT_EQ(S_OK, Tur().hr);
    EXPECT_EQ(S_OK, Tur().hr);
    std::vector<sim::CaptureEntry> errors = CaptureOf("scenario-error");
    ASSERT_EQ(2u, errors.size()) << CaptureText();
    EXPECT_NE(std::string::npos, errors[0].Field("reason").find("Protocol"));
}

}  // namespace
}  // namespace simtest
