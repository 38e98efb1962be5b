// Reading scenarios and fault rules: defaults, errors, and a scenario that
// reads back as it was written; the scanners' state file reads back too.

#include <gtest/gtest.h>

#include "sim/device_state.h"
#include "sim/scenario.h"

namespace simtest {
namespace {

sim::Scenario Parse(const std::string& text, std::vector<std::string>* errors) {
    sim::Scenario scenario;
    sim::ParseScenario(sim::IniDocument::Parse(text), &scenario, errors);
    return scenario;
}

TEST(FaultRules, TheGrammarReadsTargetsActionsAndCounts) {
    sim::FaultRule rule;
    std::string error;
    ASSERT_TRUE(sim::ParseFaultRule("cdb=e1..b5 check 05 2c 00 after=2 times=1", &rule, &error))
        << error;
    EXPECT_EQ(sim::FaultTarget::kCdb, rule.target);
    EXPECT_EQ(sim::FaultAction::kCheck, rule.action);
    EXPECT_EQ((sim::Bytes{0xE1, 0x00, 0xB5}), rule.cdb);
    EXPECT_EQ((std::vector<bool>{false, true, false}), rule.anyByte);
    EXPECT_EQ(0x2C, rule.asc);
    uint8_t matching[] = {0xE1, 0x7F, 0xB5, 0x01};
    uint8_t other[] = {0xE1, 0x00, 0xB9, 0x01};
    EXPECT_TRUE(sim::CdbMatches(rule, matching, sizeof(matching)));
    EXPECT_FALSE(sim::CdbMatches(rule, other, sizeof(other)));
    EXPECT_FALSE(sim::ActsOnHit(rule, 2));
    EXPECT_TRUE(sim::ActsOnHit(rule, 3));
    EXPECT_FALSE(sim::ActsOnHit(rule, 4));

    ASSERT_TRUE(sim::ParseFaultRule("escape=0x1004 fail 0x80004005 0xE5", &rule, &error));
    EXPECT_EQ(0x1004u, rule.escapeCode);
    EXPECT_EQ(0x80004005u, rule.hresult);
    EXPECT_EQ(0xE5u, rule.driverStatus);
    ASSERT_TRUE(sim::ParseFaultRule("lock delay 250", &rule, &error));
    EXPECT_EQ(250u, rule.delayMs);

    const char* wrong[] = {
        "",                                // nothing
        "cdb=e1",                          // no action
        "cdb=e1b check 05 24 00",          // odd hex
        "escape=5 check 05 24 00",         // check needs a command
        "lock unplug",                     // a lock cannot unplug
        "cdb=00 fail 0x00000001",          // not a failure
        "cdb=00 check 00 24 00",           // sense key 0 is no error
        "cdb=00 delay",                    // no time
        "cdb=00 fail 0x80004005 twice=1",  // unknown option
        "usb=00 fail 0x80004005",          // unknown target
    };
    for (const char* text : wrong) {
        EXPECT_FALSE(sim::ParseFaultRule(text, &rule, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(Scenarios, AShortScenarioTakesTheDefaults) {
    std::vector<std::string> errors;
    sim::Scenario scenario =
        Parse("[Scenario]\nDevices=One, Two\n[Device.Two]\nProduct=Velonix 40\n", &errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    ASSERT_EQ(2u, scenario.devices.size());
    const sim::DeviceConfig& two = scenario.devices[1];
    EXPECT_EQ("0001", two.instance);
    EXPECT_EQ("{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0001", two.internalName);
    EXPECT_EQ("Velonix 40", two.deviceDescription);
    EXPECT_EQ(two.deviceDescription, two.driverDesc);
    EXPECT_EQ("\\\\.\\Usbscan1", two.createFileName);
    EXPECT_EQ(8u, two.events.size());
    EXPECT_EQ(2, two.protocol);
    EXPECT_EQ(2, two.eventMode);
    EXPECT_TRUE(two.plugged);
    ASSERT_EQ(28u, two.vendorPage.size());
    EXPECT_EQ("Velonix 40      ", std::string(two.vendorPage.begin(), two.vendorPage.begin() + 16));
    EXPECT_EQ("Brisko", scenario.devices[0].product);
}

TEST(Scenarios, ErrorsNameTheSectionAndKey) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"[Scenario]\nDevices=A,A\n", "listed twice"},
        {"[Scenario]\nDevices=A/B\n", "not a device name"},
        {"[Scenario]\nDevices=A,B\n[Device.B]\nInstance=0000\n", "Instance: 0000 is taken by A"},
        {"[Scenario]\nDevices=A\n[Device.A]\nProdcut=X\n", "[Device.A] Prodcut: unknown key"},
        {"[Scenario]\nDevices=A\n[Device.A]\nProduct=Seventeen chars!!\n", "Product"},
        {"[Scenario]\nDevices=A\n[Device.A]\nEventMode=256\n", "EventMode"},
        {"[Scenario]\nDevices=A\n[Device.A]\nEvents=Button1,Button4\n", "unknown event Button4"},
        {"[Scenario]\nDevices=A\n[Device.A]\nVendorPage=0011zz\n", "VendorPage"},
        {"[Scenario]\nDevices=A\n[Launch]\nDevice=B\nEvent=Button1\n", "[Launch] Device"},
        {"[Scenario]\nDevices=A\n[Launch]\nDevice=A\nEvent=Button7\n", "[Launch] Event"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        Parse(c.text, &errors);
        ASSERT_EQ(1u, errors.size()) << c.text;
        EXPECT_NE(std::string::npos, errors[0].find(c.error)) << errors[0];
    }
}

TEST(Scenarios, AWrittenScenarioReadsBackTheSame) {
    std::vector<std::string> errors;
    sim::Scenario scenario = Parse(
        "[Scenario]\nDevices=A,B\n[Launch]\nDevice=B\nEvent=StartStopButton\n"
        "[Device.A]\nProtocol=1\nConnectionClass=3\nOffline=1\nFault2=lock fail 0x80210006\n"
        "LaunchApplications.Button1=Tavrin\nDisableNotifications=1\nUsbVendorId=0x04b8\n"
        "[Device.B]\nPlugged=0\nInstance=0007\nEvents=Button1\nVendorPageLength=24\n",
        &errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    std::string written = sim::ScenarioToIni(scenario).Serialize();
    std::vector<std::string> again;
    sim::Scenario read = Parse(written, &again);
    ASSERT_TRUE(again.empty()) << again[0];
    EXPECT_EQ(written, sim::ScenarioToIni(read).Serialize());
    EXPECT_EQ("B", read.launchDevice);
    EXPECT_EQ("{A6C5A715-8C6E-11D2-977A-0000F87A926F}", read.launchEvent);
    ASSERT_EQ(1u, read.devices[0].faults.size());
    EXPECT_EQ(2, read.devices[0].faults[0].number);
    EXPECT_EQ("\\\\?\\USB#Vid_04b8&Pid_0000#A#{6bdd1fc6-810f-11d0-bec7-08002be2092f}",
              read.devices[0].DevicePath());
}

// Each subscriber keeps what it is told with; an id alone, as a state file
// without delivery targets holds it, reads as a subscriber with none.
TEST(State, SubscribersReadBackWithWhatTheyAreToldWith) {
    const std::string text =
        "[Device.s]\nSubscribers=12.1 event 1a4,12.2 window ffffffff80010062 c0f3,13.4\n";
    sim::SimState state = sim::SimState::FromIni(sim::IniDocument::Parse(text));
    const std::vector<sim::Subscriber>& subscribers = state.Device("S").subscribers;
    ASSERT_EQ(3u, subscribers.size());
    EXPECT_EQ("12.1", subscribers[0].id.Text());
    EXPECT_EQ(0x1a4u, subscribers[0].event);
    EXPECT_EQ(0u, subscribers[0].window);
    EXPECT_EQ(0xffffffff80010062ull, subscribers[1].window);
    EXPECT_EQ(0xc0f3u, subscribers[1].message);
    EXPECT_EQ(0u, subscribers[1].event);
    EXPECT_EQ("13.4", subscribers[2].id.Text());
    EXPECT_EQ(0u, subscribers[2].event + subscribers[2].window);
    std::string written = state.ToIni().Serialize();
    EXPECT_NE(std::string::npos, written.find("Subscribers=12.1 event 1a4,12.2 window "
                                              "ffffffff80010062 c0f3,13.4"))
        << written;
    EXPECT_EQ(written,
              sim::SimState::FromIni(sim::IniDocument::Parse(written)).ToIni().Serialize());
}

}  // namespace
}  // namespace simtest
