#pragma once
// A test against the scanner emulator: its own emulator folder (scenario,
// state, capture), the transport started on the emulator's sti.dll, and the
// transport stopped again afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/scsi_request.h"
#include "sim/sim_control.h"

namespace devicetest {

class EmulatorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A scanner of the family: the emulator's defaults, the model name as
    // device description.
    static sim::DeviceConfig Scanner(const std::string& id, const std::string& product = "Brisko");
    // Writes the scenario and clears the capture.
    void Install(const std::vector<sim::DeviceConfig>& devices);
    // Starts the transport on the emulator; expects the back-end ready.
    void StartTransport();
    // Patterns that accept every device of the vendor "Orlentex".
    static void UseVendorPatterns();
    // Installs the devices, starts the transport and opens the first one as
    // the current device; the capture then starts empty.
    void OpenFirst(const std::vector<sim::DeviceConfig>& devices);
    // Lists the scanners; fails the test when fewer than `atLeast` are found.
    std::vector<DeviceRecord> List(size_t atLeast = 0);
    // The capture lines of one kind, and the whole capture for messages.
    static std::vector<sim::CaptureEntry> CaptureOf(const std::string& kind,
                                                    const std::string& device = std::string());
    static std::string CaptureText();

    // Runs a block on the current device and waits for its completion event.
    static uint8_t Run(ScsiRequestBlock& block);

    std::string folder_;
};

// The product id of a record, without its trailing spaces.
std::string ProductOf(const DeviceRecord& record);

}  // namespace devicetest
