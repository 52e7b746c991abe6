/*
 * Runs posted calls on a small pool of threads that start on demand and live until the worker is
 * destroyed. Enqueue queues a call and starts a thread only when idle threads are fewer than
 * queued calls. Run takes calls in order, lists each as running while Execute runs without the
 * lock, and returns once closing is set. PendingCall keeps its finished flag and error under its
 * own mutex, so WaitUntil wakes on Finish, and the destructor stops the running calls, fails the
 * queued ones and joins the threads.
 */
#include "DeviceWorker.h"

#include <algorithm>
#include <stdexcept>

namespace plat {

namespace {

// How often a waiting owner lets its window process events.
constexpr std::chrono::milliseconds PumpInterval{20};

} // namespace

void CallControl::RequestStop(CallStop reason) noexcept
{
    CallStop current = CallStop::None;
    // The first reason stays; Closing replaces any.
    if (!m_stop.compare_exchange_strong(current, reason, std::memory_order_acq_rel) && reason == CallStop::Closing)
        m_stop.store(CallStop::Closing, std::memory_order_release);
}

bool PendingCall::Finished() const
{
    std::lock_guard lock(m_mutex);
    return m_finished;
}

void PendingCall::Finish(std::exception_ptr error)
{
    std::lock_guard lock(m_mutex);
    m_error = std::move(error);
    m_finished = true;
    m_done.notify_all();
}

void PendingCall::RethrowError() const
{
    std::lock_guard lock(m_mutex);
    if (m_error)
        std::rethrow_exception(m_error);
}

bool PendingCall::WaitUntil(Clock::time_point deadline, const std::function<void()>& pump,
                            const std::function<bool()>& giveUp)
{
    std::unique_lock lock(m_mutex);
    while (!m_finished) {
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        // Waits at most PumpInterval at a time, so with a 1 s deadline the pump runs about every
        // 20 ms.
        m_done.wait_for(lock, std::min<Clock::duration>(deadline - now, PumpInterval));
        if (m_finished)
            break;
        // The lock is released around pump and giveUp so that Finish can complete on the worker
        // thread meanwhile. m_finished is therefore checked again after relocking.
        lock.unlock();
        if (pump)
            pump();
        const bool stop = giveUp && giveUp();
        lock.lock();
        if (stop && !m_finished)
            return false;
    }
    return true;
}

DeviceWorker::DeviceWorker(std::function<void()> threadStart, int maxThreads)
    : m_threadStart(std::move(threadStart)), m_maxThreads(std::max(maxThreads, 1))
{
}

DeviceWorker::~DeviceWorker()
{
    // Queued calls are taken out under the worker's lock but failed after it is released, because
    // Finish takes each call's own mutex and wakes its waiter.
    std::deque<std::shared_ptr<PendingCall>> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        dropped.swap(m_queue);
        for (const auto& call : m_running)
            call->Control().RequestStop(CallStop::Closing);
    }
    m_wake.notify_all();
    for (const auto& call : dropped) {
        call->Control().RequestStop(CallStop::Closing);
        call->Finish(std::make_exception_ptr(std::runtime_error("device closed before the call ran")));
    }
    // Joins only after m_closing is set and every thread is woken. A thread still inside Execute
    // is joined when its work returns.
    for (std::thread& t : m_threads)
        t.join();
}

int DeviceWorker::Threads() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_threads.size());
}

void DeviceWorker::Enqueue(std::shared_ptr<PendingCall> call)
{
    std::lock_guard lock(m_mutex);
    if (m_closing) {
        call->Control().RequestStop(CallStop::Closing);
        call->Finish(std::make_exception_ptr(std::runtime_error("device closed before the call ran")));
        return;
    }
    m_queue.push_back(std::move(call));
    // A new thread only when every thread is busy: a call stuck on a printer that stopped answering does not
    // hold up the next one.
    if (m_idle < static_cast<int>(m_queue.size()) && static_cast<int>(m_threads.size()) < m_maxThreads)
        m_threads.emplace_back([this] { Run(); });
    m_wake.notify_one();
}

void DeviceWorker::Run()
{
    if (m_threadStart)
        m_threadStart();
    std::unique_lock lock(m_mutex);
    for (;;) {
        // m_idle counts the threads waiting here. Enqueue compares it with the queue length to
        // decide whether to start a new thread.
        ++m_idle;
        m_wake.wait(lock, [this] { return m_closing || !m_queue.empty(); });
        --m_idle;
        if (m_closing)
            return;
        std::shared_ptr<PendingCall> call = std::move(m_queue.front());
        m_queue.pop_front();
        m_running.push_back(call);
        lock.unlock();
        call->Execute();
        lock.lock();
        m_running.erase(std::find(m_running.begin(), m_running.end(), call));
    }
}

} // namespace plat
