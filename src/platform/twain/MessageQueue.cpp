/*
 * Sleeps on a condition variable until Wake or Quit sets its flag or the timeout passes; one mutex
 * guards both flags.
 */
#include "MessageQueue.h"

#include <chrono>

namespace plat {

bool ThreadMessageQueue::Wait(QueuedMessage& message, int timeoutMs)
{
    {
        std::unique_lock lock(m_mutex);
        auto ready = [this] { return m_woken || m_quit; };
        bool woken = true;
        if (timeoutMs < 0)
            m_changed.wait(lock, ready);
        else
            woken = m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
        // Quit outranks a pending wake and stays set.
        if (m_quit)
            return false;
        message.What = woken ? QueuedMessage::Wake : QueuedMessage::Timeout;
        // Several Wakes before one wait collapse into one answer.
        m_woken = false;
    }
    // Runs unlocked, so a handler may call Wake or Quit.
    OnWaited();
    return true;
}

void ThreadMessageQueue::Wake()
{
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_changed.notify_all();
}

void ThreadMessageQueue::Quit()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
}

} // namespace plat
