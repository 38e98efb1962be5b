#pragma once
// The application's road to the scanner: the device list the scanner listing
// works in, and the one command record every command is built in.

#include "device/scsi_request.h"
#include "scanner/scanner_command.h"

constexpr size_t kScannerLinkDevices = 16;

struct ScannerLink {
    DeviceRecord devices[kScannerLinkDevices];  // zeroed before every listing
    ScannerCommand command;
};

// The process's one link; it lives as long as the application.
ScannerLink& TheScannerLink();
