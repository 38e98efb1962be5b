/*
 * Gives each test an emulator folder of its own, named after the test suite and test, passes it to
 * the emulator through TAVRIN_SIM_DIR, and resets it before and after the test. A test then writes
 * its scenario of devices, starts the transport, sets the vendor patterns, lists the scanners and
 * opens one; OpenFirst runs these steps in that order. The capture helpers read what the emulator
 * recorded, for assertions and for failure messages, and Run sends one request and blocks until
 * its completion event fires.
 */
#include "tests/support/emulator_fixture.h"

#include <cstring>

#include "device/transport.h"

namespace devicetest {

void EmulatorTest::SetUp() {
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof(temp), temp);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ =
        std::string(temp) + "tavrin-device-tests\\" + test->test_suite_name() + "." + test->name();
    // Parameterized test names contain '/', which would otherwise add another folder level to the
    // path.
    for (char& c : folder_) {
        if (c == '/') {
            c = '_';
        }
    }
    // The variable is set before Reset so that the reset, and every emulator call after it, works
    // in this test's folder.
    ASSERT_TRUE(SetEnvironmentVariableA("TAVRIN_SIM_DIR", folder_.c_str()));
    ASSERT_TRUE(sim::control::Reset()) << "the emulator folder " << folder_ << " cannot be reset";
}

void EmulatorTest::TearDown() {
    // The transport is stopped before the folder is reset, so the reset follows the transport's
    // last use of it.
    TransportShutdown();
    sim::control::Reset();
}

sim::DeviceConfig EmulatorTest::Scanner(const std::string& id, const std::string& product) {
    sim::DeviceConfig device;
    device.id = id;
    device.product = product;
    // A family scanner's still-image description begins with its model name.
    device.deviceDescription = product;
    return device;
}

void EmulatorTest::Install(const std::vector<sim::DeviceConfig>& devices) {
    sim::Scenario scenario;
    scenario.devices = devices;
    std::string error;
    ASSERT_TRUE(sim::control::WriteScenario(scenario, &error)) << error;
    ASSERT_TRUE(sim::control::ClearCapture());
}

void EmulatorTest::StartTransport() {
    uint32_t availability = 0;
    ASSERT_EQ(TransportInit(&availability, kTransportStillImage), 0u);
    ASSERT_EQ(availability, kTransportStillImage)
        << "the still-image back-end did not start on the emulator's sti.dll";
}

void EmulatorTest::OpenFirst(const std::vector<sim::DeviceConfig>& devices) {
    Install(devices);
    StartTransport();
    UseVendorPatterns();
    std::vector<DeviceRecord> records = List(1);
    ASSERT_FALSE(records.empty());
    // On failure, the capture is printed to show what the emulator received during the open.
    ASSERT_EQ(TransportOpen(&records[0]), kOpenOk) << CaptureText();
    // Clearing here means later CaptureOf calls see only the test's own requests, not those made
    // by listing and opening.
    ASSERT_TRUE(sim::control::ClearCapture());
}

void EmulatorTest::UseVendorPatterns() {
    static const InquiryPattern inquiry = {"Orlentex", ""};
    static const DescriptionPattern description = {"Orlentex", ""};
    const InquiryPattern* inquiryTable[] = {&inquiry};
    const DescriptionPattern* descriptionTable[] = {&description};
    ASSERT_EQ(TransportSetInquiryPatterns(1, inquiryTable), 0u);
    ASSERT_EQ(TransportSetDescriptionPatterns(1, descriptionTable), 0u);
}

std::vector<DeviceRecord> EmulatorTest::List(size_t atLeast) {
    DeviceRecord records[16] = {};
    // 99 is above the 16 slots, so if the count is never written the list below comes back empty.
    uint32_t count = 99;
    EXPECT_EQ(TransportEnumerate(&count, records), 0u);
    EXPECT_GE(count, atLeast) << CaptureText();
    // A count beyond the array, such as the 99 left unchanged, gives an empty list instead of a
    // read past the 16 records.
    return std::vector<DeviceRecord>(records, records + (count <= 16 ? count : 0));
}

std::vector<sim::CaptureEntry> EmulatorTest::CaptureOf(const std::string& kind,
                                                       const std::string& device) {
    std::vector<sim::CaptureEntry> entries;
    EXPECT_TRUE(sim::control::ReadCapture(&entries, true)) << "the capture cannot be read";
    return sim::control::EntriesOf(entries, kind, device);
}

std::string EmulatorTest::CaptureText() {
    std::string text;
    sim::control::ReadCaptureText(&text);
    return "\ncapture:\n" + text;
}

uint8_t EmulatorTest::Run(ScsiRequestBlock& block) {
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    block.flags |= kSrbEventNotify;
    block.completionEvent = done;
    // The wait happens only when the request was accepted (a return of 0); otherwise the status is
    // read at once. The 60 s bound ends a hung request as a test failure.
    if (TransportExecute(&block) == 0) {
        EXPECT_EQ(WaitForSingleObject(done, 60000), WAIT_OBJECT_0) << "the request never completed";
    }
    CloseHandle(done);
    return LoadRequestStatus(block);
}

std::string ProductOf(const DeviceRecord& record) {
    std::string product(reinterpret_cast<const char*>(record.inquiry + kInquiryProductAt),
                        kInquiryProductBytes);
    // For a field of only spaces, find_last_not_of gives npos, npos + 1 wraps to 0, and the whole
    // string is erased, so the product is "".
    product.erase(product.find_last_not_of(' ') + 1);
    return product;
}

}  // namespace devicetest
