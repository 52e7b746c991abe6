// The application's message queue as the scanner's acquisition loop sees it: wait for the next message,
// hand what the source did not take to the application, and be woken from any thread when a source has
// something to say.
#pragma once

#include "platform/core/Hook.h"

#include <condition_variable>
#include <mutex>

namespace plat {

// What the queue woke up for; handed to the source as the event of MSG_PROCESSEVENT.
struct QueuedMessage {
    enum Kind { Events, Wake, Timeout } What = Events;
};

class MessageQueue {
public:
    virtual ~MessageQueue() = default;
    // Waits for the next message, at most timeoutMs (negative: no limit); the application's own events are
    // delivered meanwhile. False once the application is quitting.
    virtual bool Wait(QueuedMessage& message, int timeoutMs) = 0;
    // Hands a message the source did not take to the application.
    virtual void Dispatch(const QueuedMessage& message) = 0;
    // Ends a Wait; safe from any thread.
    virtual void Wake() = 0;
};

// A queue for programs without an event loop: it only sleeps until woken or timed out.
class ThreadMessageQueue : public MessageQueue {
public:
    bool Wait(QueuedMessage& message, int timeoutMs) override;
    void Dispatch(const QueuedMessage&) override {}
    void Wake() override;
    // Makes the next Wait, and every one after, answer false.
    void Quit();

    // Raised on the waiting thread after each wait: a program without an event loop does its own work
    // there while an acquisition runs (a request to stop, for one).
    Hook<> OnWaited;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_woken = false;
    bool m_quit = false;
};

} // namespace plat
