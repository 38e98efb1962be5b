// How a command's completion becomes its CommandResult, and that a command
// always ends, also when its request cannot be posted.

#include "scanner/scanner_command.h"

#include <gtest/gtest.h>

#include "device/request_completion.h"
#include "device/request_posting.h"

namespace {

struct Outcome {
    uint8_t status;
    uint8_t targetStatus;
};
Outcome g_outcome;

DWORD WINAPI CompleteLater(void* parameter) {
    auto* block = static_cast<ScsiRequestBlock*>(parameter);
    Sleep(20);
    block->targetStatus = g_outcome.targetStatus;
    CompleteRequest(*block, g_outcome.status);
    return 0;
}

// Completes the block on another thread a little later, the way the
// transport's worker does.
uint32_t CompleteOnAnotherThread(ScsiRequestBlock* block) {
    StoreRequestStatus(*block, kSrbPending);
    HANDLE thread = CreateThread(nullptr, 0, CompleteLater, block, 0, nullptr);
    CloseHandle(thread);
    return 0;
}

struct ResultCase {
    Outcome outcome;
    CommandResult expected;
};

TEST(CommandResults, FollowTheRequestAndTargetStatus) {
    const ResultCase cases[] = {
        {{kSrbComplete, 0}, 0x000}, {{kSrbComplete, 0x08}, 0x008}, {{kSrbError, 2}, 0x204},
        {{kSrbComplete, 2}, 0x201}, {{kSrbError, 0}, 0x104},       {{kSrbBusy, 0}, 0x1E5},
        {{kSrbNoDevice, 0}, 0x182},
    };
    for (const ResultCase& c : cases) {
        g_outcome = c.outcome;
        ScannerCommand command(CompleteOnAnotherThread);
        uint8_t flag[2] = {1, 0};
        EXPECT_EQ(command.WriteButtonMode(flag), c.expected)
            << "status " << std::hex << int{c.outcome.status} << ", target status "
            << int{c.outcome.targetStatus};
    }
}

TEST(CommandResults, ACommandWithoutAnOpenScannerReturns182AtOnce) {
    ScannerCommand command;
    EXPECT_EQ(command.SendWriteRecovery(), 0x182u);
    EXPECT_EQ(LoadRequestStatus(command.block()), kSrbNoDevice);
}

// A worker that can never be created: 128 TB of stack.
uint32_t PostToAWorkerThatCannotStart(ScsiRequestBlock* block) {
    static DWORD lastError = 0;
    static RequestWorker worker([](RequestCode, uint32_t*, const uintptr_t*) {}, &lastError,
                                0x7FFFFFFF0000);
    StoreRequestStatus(*block, kSrbPending);
    PostExecuteRequest(worker, block);
    return 0;
}

TEST(CommandResults, ACommandWhoseRequestCannotBePostedEndsWithAnError) {
    ScannerCommand command(PostToAWorkerThatCannotStart);
    uint8_t page[28];
    EXPECT_EQ(command.ReadVendorPage(28, page), 0x104u)
        << "the command should end with the request's error instead of waiting for ever";
}

}  // namespace
