// The scanner's message queue over Qt's event loop: a wait delivers the application's events as the main
// loop would, so every window keeps working while an acquisition runs, and sleeps while nothing happens.
#pragma once

#include "platform/twain/MessageQueue.h"

#include <QObject>
#include <QTimer>

#include <atomic>

namespace plat {

class QtMessageQueue : public QObject, public MessageQueue {
public:
    // Belongs to the thread that creates it, which must run Qt's events (the user-interface thread).
    QtMessageQueue();
    ~QtMessageQueue() override;

    bool Wait(QueuedMessage& message, int timeoutMs) override;
    void Dispatch(const QueuedMessage&) override {} // Qt delivered the events while waiting
    void Wake() override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QTimer m_timer;
    std::atomic<bool> m_woken{false};
    std::atomic<bool> m_quit{false};
    bool m_timedOut = false;
};

} // namespace plat
