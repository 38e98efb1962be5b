// The request worker's handshake on a real thread: who runs a request, when
// the requester may go on, and what happens when no worker can be made.

#include "device/request_worker.h"

#include <gtest/gtest.h>

#include <atomic>

#include "device/request_posting.h"
#include "frame/step_trace.h"
#include "tests/device/bounded_run.h"

namespace {

// What the handler saw; one worker test at a time uses it.
struct Seen {
    std::atomic<DWORD> threadId{0};
    std::atomic<int> priority{0};
    std::atomic<int> order{0};
    std::atomic<int> executeFinishedAt{0};
    std::atomic<int> holdStartedAt{0};
    HANDLE releaseExecute = nullptr;
};
Seen g_seen;

void Handler(RequestCode code, uint32_t* result, const uintptr_t* args) {
    g_seen.threadId = GetCurrentThreadId();
    g_seen.priority = GetThreadPriority(GetCurrentThread());
    switch (code) {
        case kRequestExecute:
            WaitForSingleObject(g_seen.releaseExecute, 5000);
            g_seen.executeFinishedAt = ++g_seen.order;
            break;
        case kRequestHold:
            g_seen.holdStartedAt = ++g_seen.order;
            *result = static_cast<uint32_t>(args[0]);
            break;
        default:
            break;
    }
}

class RequestWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen.order = 0;
        g_seen.executeFinishedAt = 0;
        g_seen.holdStartedAt = 0;
        g_seen.releaseExecute = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    void TearDown() override {
        SetEvent(g_seen.releaseExecute);
        // A worker that never signalled stays behind with its requester.
        if (!hung) {
            PostRequest(worker, kRequestStop, 0);
            worker.Discard();
            CloseHandle(g_seen.releaseExecute);
        }
    }

    bool hung = false;
    DWORD lastError = 0;
    RequestWorker worker{Handler, &lastError};
};

TEST_F(RequestWorkerTest, RunsRequestsOnItsOwnThreadWithAboveNormalPriority) {
    EXPECT_EQ(PostRequest(worker, kRequestHold, 99, reinterpret_cast<void*>(7)), 7u)
        << "the result slot should hold what the worker stored";
    EXPECT_NE(g_seen.threadId.load(), GetCurrentThreadId()) << "the request ran on the caller";
    EXPECT_EQ(g_seen.priority.load(), THREAD_PRIORITY_ABOVE_NORMAL);
}

TEST_F(RequestWorkerTest, ExecuteIsNotWaitedForButTheNextRequestWaitsForIt) {
    ScsiRequestBlock block = {};
    PostExecuteRequest(worker, &block);
    EXPECT_EQ(g_seen.executeFinishedAt.load(), 0)
        << "posting the execute request should return while it still runs";
    SetEvent(g_seen.releaseExecute);
    PostRequest(worker, kRequestHold, 0);
    EXPECT_EQ(g_seen.executeFinishedAt.load(), 1);
    EXPECT_EQ(g_seen.holdStartedAt.load(), 2)
        << "the next request should start only after the execute request finished";
}

// A requester sleeps until the worker signals that it is idle again: a
// worker that forgot to would leave it waiting for ever.
TEST_F(RequestWorkerTest, ARequesterSleepsUntilTheWorkerSignalsItIsIdle) {
    long long polled = WaitCount(WaitKind::kPolled);
    long long signalled = WaitCount(WaitKind::kSignalled);
    ScsiRequestBlock block = {};
    PostExecuteRequest(worker, &block);
    auto* requester = new devicetest::StepThread([this] {
        PostRequest(worker, kRequestHold, 0);
        PostRequest(worker, kRequestRelease, 0);
    });
    // The execute request is still in hand: the requester goes to sleep,
    // and is counted as it does.
    while (WaitCount(WaitKind::kSignalled) == signalled && requester->Running()) {
        SwitchToThread();
    }
    SetEvent(g_seen.releaseExecute);
    hung = !requester->EndsWithin(devicetest::kSignalBoundMs);
    ASSERT_FALSE(hung) << "the requester was never woken after the execute request";
    delete requester;
    EXPECT_EQ(g_seen.executeFinishedAt.load(), 1);
    EXPECT_EQ(g_seen.holdStartedAt.load(), 2) << "the hold ran before the execute request ended";
    EXPECT_GT(WaitCount(WaitKind::kSignalled), signalled);
    EXPECT_EQ(WaitCount(WaitKind::kPolled), polled) << "a requester woke to find the worker busy";
}

TEST_F(RequestWorkerTest, AfterTheStopRequestTheNextRequestCreatesANewWorker) {
    PostRequest(worker, kRequestHold, 0);
    DWORD first = g_seen.threadId;
    ASSERT_TRUE(worker.HasThread());
    PostRequest(worker, kRequestStop, 0);
    worker.Discard();
    EXPECT_FALSE(worker.HasThread());
    EXPECT_EQ(PostRequest(worker, kRequestHold, 0, reinterpret_cast<void*>(3)), 3u);
    EXPECT_NE(g_seen.threadId.load(), first) << "a new worker thread should carry the request";
}

// A stack reservation of 128 TB, more than a process's address space: the
// thread cannot be created.
constexpr SIZE_T kImpossibleStack = 0x7FFFFFFF0000;

TEST(RequestWorkerFailure, ARequestThatCannotBePostedReadsAsFailure) {
    DWORD lastError = 0;
    RequestWorker worker(Handler, &lastError, kImpossibleStack);
    EXPECT_EQ(PostRequest(worker, kRequestHold, 4), 4u);
    EXPECT_FALSE(worker.HasThread());
    EXPECT_NE(lastError, 0u) << "the system error of the failed creation should be recorded";
}

TEST(RequestWorkerFailure, AnExecuteRequestThatCannotBePostedStillCompletes) {
    DWORD lastError = 0;
    RequestWorker worker(Handler, &lastError, kImpossibleStack);
    HANDLE completion = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ScsiRequestBlock block = {};
    block.flags = kSrbEventNotify;
    block.completionEvent = completion;
    PostExecuteRequest(worker, &block);
    EXPECT_EQ(LoadRequestStatus(block), kSrbError);
    EXPECT_EQ(WaitForSingleObject(completion, 0), WAIT_OBJECT_0)
        << "a requester waiting on the completion event would wait for ever";
    CloseHandle(completion);
}

}  // namespace
