#include "scanner/scanner_command.h"

#include <cstring>

#include "device/cdb.h"
#include "device/thread_wait.h"
#include "device/transport.h"
#include "frame/debug_lines.h"
#include "frame/owners.h"

ScannerCommand::ScannerCommand() : ScannerCommand(TransportExecute) {}

ScannerCommand::ScannerCommand(ExecuteRoutine execute) : m_execute(execute) {}

void ScannerCommand::Prepare(Direction direction, void* data, uint32_t length) {
    memset(&m_block, 0, sizeof(m_block));
    m_block.command = kSrbExecuteCommand;
    m_block.senseLength = cdb::kSenseBytes;
    m_block.cdbLength = cdb::kCdb10Bytes;
    m_block.flags = direction == kDataIn ? kSrbDataIn : direction == kDataOut ? kSrbDataOut : 0;
    m_block.data = data;
    m_block.dataLength = length;
}

CommandResult ScannerCommand::ExecuteCommand() {
    HandleOwner completion(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!completion) {
        OutputDebugStringA(debug_line::kCompletionEventFailed);
        return kCommandNoEvent;
    }
    m_block.flags |= kSrbEventNotify;
    m_block.completionEvent = completion.get();
    // Once posted, the worker signals the event after it writes the final
    // status; the event is only closed after that, so the worker can never
    // signal a handle that has since been closed or given to another event.
    if (m_execute(&m_block) == 0) {
        WaitForSignal(completion.get());
    }

    uint8_t status = LoadRequestStatus(m_block);
    if (m_block.targetStatus == kTargetCheckCondition) {
        return kCommandCheckCondition + status;
    }
    if (status == kSrbComplete) {
        if (m_block.targetStatus == 0 && (m_block.flags & kSrbDataOut)) {
            m_bytesSent += m_block.dataLength;
        }
        return m_block.targetStatus;
    }
    return kCommandRequestFailed + status;
}

CommandResult ScannerCommand::ReadVendorPage(uint8_t length, void* buffer) {
    Prepare(kDataIn, buffer, length);
    cdb::BuildVendorInformationRead(Cdb(), length);
    return ExecuteCommand();
}

CommandResult ScannerCommand::ReadDataType93(void* buffer) {
    Prepare(kDataIn, buffer, cdb::kDataType93Bytes);
    cdb::BuildDataTypeRead(Cdb(), cdb::kDataType93, cdb::kDataType93Bytes);
    return ExecuteCommand();
}

CommandResult ScannerCommand::WriteLcdImagePart(uint8_t part, const void* buffer, uint32_t length) {
    Prepare(kDataOut, const_cast<void*>(buffer), length);
    cdb::BuildVendorWrite(Cdb(), cdb::kLcdImageData, part, length);
    return ExecuteCommand();
}

CommandResult ScannerCommand::WriteLcdTextPage(const void* buffer) {
    Prepare(kDataOut, const_cast<void*>(buffer), cdb::kLcdTextPageBytes);
    cdb::BuildVendorWrite(Cdb(), cdb::kLcdTextPage, 0, cdb::kLcdTextPageBytes);
    return ExecuteCommand();
}

CommandResult ScannerCommand::WriteLcdExtraImages(const void* buffer) {
    Prepare(kDataOut, const_cast<void*>(buffer), cdb::kLcdExtraImagesBytes);
    cdb::BuildVendorWrite(Cdb(), cdb::kLcdExtraImages, 0, cdb::kLcdExtraImagesBytes);
    return ExecuteCommand();
}

CommandResult ScannerCommand::WriteJobMap(const void* buffer) {
    Prepare(kDataOut, const_cast<void*>(buffer), cdb::kJobMapBytes);
    cdb::BuildVendorWrite(Cdb(), cdb::kJobMap, 0, cdb::kJobMapBytes);
    return ExecuteCommand();
}

CommandResult ScannerCommand::WriteButtonMode(const void* buffer) {
    Prepare(kDataOut, const_cast<void*>(buffer), cdb::kButtonModeBytes);
    cdb::BuildVendorWrite(Cdb(), cdb::kButtonMode, 0, cdb::kButtonModeBytes);
    return ExecuteCommand();
}

CommandResult ScannerCommand::SendWriteRecovery() {
    Prepare(kNoData, nullptr, 0);
    cdb::BuildWriteRecovery(Cdb());
    return ExecuteCommand();
}
