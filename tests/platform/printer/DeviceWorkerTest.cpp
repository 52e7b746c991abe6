// The threads a device talks to its printers on: results and errors come back, an owner that waits no longer
// gets on (its window kept alive) while the call is told to stop, a stuck call holds up no other, and
// destroying the worker stops its calls and leaves no thread behind.

#include "ThreadCount.h"

#include "platform/printer/DeviceWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;
using plat::CallControl;
using plat::CallStop;
using plat::DeviceWorker;
using Clock = std::chrono::steady_clock;

namespace {

// Waits, the way a stuck exchange does, until the call is stopped; answers why it was.
CallStop HangUntilStopped(const CallControl& control)
{
    while (!control.Stopped())
        std::this_thread::sleep_for(1ms);
    return control.Stop();
}

} // namespace

TEST(DeviceWorker, GivesTheResultOrTheErrorOfWorkThatEnds)
{
    DeviceWorker worker;
    auto ok = worker.Post<int>([](const CallControl&) { return 42; });
    auto failing = worker.Post<int>([](const CallControl&) -> int { throw std::runtime_error("refused"); });
    ASSERT_TRUE(ok->WaitUntil(Clock::now() + 10s, nullptr));
    ASSERT_TRUE(failing->WaitUntil(Clock::now() + 10s, nullptr));
    EXPECT_EQ(ok->Result(), 42);
    EXPECT_THROW(failing->Result(), std::runtime_error);
}

TEST(DeviceWorker, AnOwnerThatGivesUpKeepsItsWindowAliveAndTheCallLearnsWhy)
{
    DeviceWorker worker;
    auto call = worker.Post<CallStop>(HangUntilStopped);
    int pumped = 0;
    EXPECT_FALSE(call->WaitUntil(Clock::now() + 100ms, [&] { ++pumped; }));
    EXPECT_GT(pumped, 0);
    call->Control().RequestStop(CallStop::GaveUp);
    call->Control().RequestStop(CallStop::Aborted);   // the first reason stays
    ASSERT_TRUE(call->WaitUntil(Clock::now() + 10s, nullptr));
    EXPECT_EQ(call->Result(), CallStop::GaveUp);

    // An owner may also stop waiting at once (the user cancelled), whatever the time left.
    auto cancelled = worker.Post<CallStop>(HangUntilStopped);
    bool cancel = false;
    const auto start = Clock::now();
    EXPECT_FALSE(cancelled->WaitUntil(Clock::now() + 60s, [&] { cancel = true; }, [&] { return cancel; }));
    EXPECT_LT(Clock::now() - start, 30s);
    cancelled->Control().RequestStop(CallStop::Aborted);
}

TEST(DeviceWorker, AStuckCallHoldsUpNoOtherAndItsLateResultIsDropped)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto alive = std::make_shared<int>(0);
    {
        DeviceWorker worker;
        // Ignores its stop: it ends only when released, after its owner has dropped it.
        worker.Post<std::shared_ptr<int>>([released, alive](const CallControl&) {
            released.wait();
            return alive;
        });
        auto next = worker.Post<int>([](const CallControl&) { return 7; });
        ASSERT_TRUE(next->WaitUntil(Clock::now() + 10s, nullptr));
        EXPECT_EQ(next->Result(), 7);
        release.set_value();
    }
    // The worker is gone: the stuck call's result and what its work held went with it.
    EXPECT_EQ(alive.use_count(), 1);
}

TEST(DeviceWorker, DestructionStopsRunningCallsDropsWaitingOnesAndLeavesNoThread)
{
    const int before = threadcount::ThreadsOfProcess();
    std::atomic<int> ran{0}, started{0};
    std::shared_ptr<plat::DeviceCall<CallStop>> first, second;
    std::shared_ptr<plat::DeviceCall<int>> queued;
    {
        DeviceWorker worker(nullptr, 2);
        auto hang = [&started](const CallControl& control) {
            ++started;
            return HangUntilStopped(control);
        };
        first = worker.Post<CallStop>(hang);
        second = worker.Post<CallStop>(hang);
        queued = worker.Post<int>([&ran](const CallControl&) { return ++ran; });
        while (started < 2)
            std::this_thread::sleep_for(1ms);
        EXPECT_EQ(worker.Threads(), 2);
        EXPECT_EQ(threadcount::ThreadsOfProcess(), before + 2);
    }
    EXPECT_EQ(threadcount::ThreadsOfProcess(), before);
    ASSERT_TRUE(first->Finished() && second->Finished() && queued->Finished());
    EXPECT_EQ(first->Result(), CallStop::Closing);
    EXPECT_EQ(second->Result(), CallStop::Closing);
    EXPECT_THROW(queued->Result(), std::runtime_error);
    EXPECT_EQ(ran, 0);
}
