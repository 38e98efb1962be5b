#pragma once
// The scanner command set: the one command record through which every SCSI
// command of the scanner is built, handed to the transport and waited for.
// The scanner must already be the transport's current device.

#include <windows.h>

#include <cstdint>

#include "device/cdb.h"
#include "device/scsi_request.h"

// Outcome of one command; only the low 16 bits are significant and any
// non-zero value is a failure.
//   0                   completed, target GOOD
//   1 to FFh            completed with this target status
//   100h + status       the request ended with a status other than complete
//                       (182h: no scanner open)
//   200h + status       the target reported CHECK CONDITION
//   FFFFh               no completion event; nothing was sent
using CommandResult = uint32_t;

constexpr CommandResult kCommandOk = 0;
constexpr CommandResult kCommandRequestFailed = 0x100;
constexpr CommandResult kCommandCheckCondition = 0x200;
constexpr CommandResult kCommandNoEvent = 0xFFFF;

using ExecuteRoutine = uint32_t (*)(ScsiRequestBlock* block);

class ScannerCommand {
public:
    // The execute routine is the transport's, TransportExecute, unless told.
    ScannerCommand();
    explicit ScannerCommand(ExecuteRoutine execute);

    // E0 00 83 ... len: the vendor information (24 or 28 bytes).
    CommandResult ReadVendorPage(uint8_t length, void* buffer);
    // READ (10) of data type 93h, 32 bytes.
    CommandResult ReadDataType93(void* buffer);
    // E1 00 B5: part (1 to 3) of the image upload, at most FFFFFFh bytes.
    CommandResult WriteLcdImagePart(uint8_t part, const void* buffer, uint32_t length);
    // E1 00 BA: the 7044-byte text page.
    CommandResult WriteLcdTextPage(const void* buffer);
    // E1 00 B0: four extra images, 1024 bytes. Its outcome never ends an
    // upload: the caller goes on with the next command whatever it is, and
    // only notes whether the panel took it.
    CommandResult WriteLcdExtraImages(const void* buffer);
    // E1 00 B9: the 20-byte job map; like the extra images, it never ends an
    // upload.
    CommandResult WriteJobMap(const void* buffer);
    // E1 00 BB: the 2-byte button-mode flag.
    CommandResult WriteButtonMode(const void* buffer);
    // 24h without data, after a failed image or text write.
    CommandResult SendWriteRecovery();

    // The block of the last command, kept until the next one starts.
    const ScsiRequestBlock& block() const { return m_block; }
    // Data bytes of the writes the scanner completed with GOOD, for the
    // support log.
    uint64_t bytesSent() const { return m_bytesSent; }

private:
    enum Direction { kNoData, kDataIn, kDataOut };
    // Zeroes the block and sets what every command shares.
    void Prepare(Direction direction, void* data, uint32_t length);
    cdb::Cdb10& Cdb() { return *reinterpret_cast<cdb::Cdb10*>(m_block.cdb); }
    // Sends the built block and waits for its completion.
    CommandResult ExecuteCommand();

    ScsiRequestBlock m_block = {};
    uint64_t m_bytesSent = 0;
    ExecuteRoutine m_execute;
};
