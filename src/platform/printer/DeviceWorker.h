#pragma once
// The threads a device talks to its printers on. The owner posts calls and waits for each a bounded time,
// keeping its window alive meanwhile; it may stop a call, which the work learns through its control, and a
// result that comes after the owner stopped waiting is dropped. The threads belong to the worker: its
// destruction stops every running call, drops those not started and joins the threads, so no thread
// outlives the device that owns the worker.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace plat {

// Why a call was stopped. The first reason given stays, except Closing, which overrides the others.
enum class CallStop : uint8_t {
    None,
    GaveUp,    // the owner waited no longer (its time limit passed)
    Aborted,   // the user cancelled what the call does
    Closing,   // the worker is being destroyed: end as soon as possible
};

// The work's view of its call: whether and why it was stopped.
class CallControl {
public:
    CallStop Stop() const noexcept { return m_stop.load(std::memory_order_acquire); }
    bool Stopped() const noexcept { return Stop() != CallStop::None; }
    void RequestStop(CallStop reason) noexcept;

private:
    std::atomic<CallStop> m_stop{CallStop::None};
};

// A posted call, seen from the owner's thread.
class PendingCall {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~PendingCall() = default;
    PendingCall(const PendingCall&) = delete;
    PendingCall& operator=(const PendingCall&) = delete;

    CallControl& Control() { return m_control; }
    bool Finished() const;
    // Waits until the call has finished (true) or deadline has passed (false), calling pump every few
    // milliseconds meanwhile. giveUp, asked after each pump, ends the wait early (false) when it answers true.
    bool WaitUntil(Clock::time_point deadline, const std::function<void()>& pump,
                   const std::function<bool()>& giveUp = {});

protected:
    PendingCall() = default;
    // Runs the work and keeps its outcome; called once, on a worker thread.
    virtual void Execute() = 0;
    void Finish(std::exception_ptr error);
    // The work's error, rethrown; nothing when it ended well.
    void RethrowError() const;

private:
    friend class DeviceWorker;

    CallControl m_control;
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::exception_ptr m_error;
};

template <class T>
class DeviceCall final : public PendingCall {
public:
    explicit DeviceCall(std::function<T(const CallControl&)> work) : m_work(std::move(work)) {}

    // The work's result once Finished; rethrows the work's error.
    T Result()
    {
        RethrowError();
        return std::move(*m_result);
    }

private:
    void Execute() override
    {
        std::exception_ptr error;
        try {
            m_result.emplace(m_work(Control()));
        } catch (...) {
            error = std::current_exception();
        }
        m_work = nullptr;   // what the work holds goes with it, on this thread
        Finish(error);
    }

    std::function<T(const CallControl&)> m_work;
    std::optional<T> m_result;
};

class DeviceWorker {
public:
    // threadStart runs first on each thread (per-thread settings of a library); at most maxThreads threads
    // are started, the first when the first call is posted.
    explicit DeviceWorker(std::function<void()> threadStart = {}, int maxThreads = 2);
    ~DeviceWorker();
    DeviceWorker(const DeviceWorker&) = delete;
    DeviceWorker& operator=(const DeviceWorker&) = delete;

    template <class T>
    std::shared_ptr<DeviceCall<T>> Post(std::function<T(const CallControl&)> work)
    {
        auto call = std::make_shared<DeviceCall<T>>(std::move(work));
        Enqueue(call);
        return call;
    }

    // Threads started so far (they run until the worker is destroyed).
    int Threads() const;

private:
    void Enqueue(std::shared_ptr<PendingCall> call);
    void Run();

    std::function<void()> m_threadStart;
    const int m_maxThreads;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<PendingCall>> m_queue;
    std::vector<std::shared_ptr<PendingCall>> m_running;
    std::vector<std::thread> m_threads;
    int m_idle = 0;
    bool m_closing = false;
};

} // namespace plat
