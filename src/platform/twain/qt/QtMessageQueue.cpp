#include "QtMessageQueue.h"

#include <QCoreApplication>
#include <QEvent>

namespace plat {

namespace {
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
}

QtMessageQueue::QtMessageQueue()
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { m_timedOut = true; });
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

QtMessageQueue::~QtMessageQueue()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool QtMessageQueue::Wait(QueuedMessage& message, int timeoutMs)
{
    if (m_quit || QCoreApplication::closingDown())
        return false;
    m_timedOut = false;
    if (timeoutMs >= 0)
        m_timer.start(timeoutMs);
    if (!m_woken)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    m_timer.stop();
    if (m_quit)
        return false;
    if (m_woken.exchange(false))
        message.What = QueuedMessage::Wake;
    else
        message.What = m_timedOut ? QueuedMessage::Timeout : QueuedMessage::Events;
    return true;
}

void QtMessageQueue::Wake()
{
    m_woken = true;
    // Posting is safe from any thread and ends the wait of the thread this queue belongs to.
    QCoreApplication::postEvent(this, new QEvent(kWakeEvent));
}

bool QtMessageQueue::event(QEvent* e)
{
    if (e->type() == kWakeEvent)
        return true;
    return QObject::event(e);
}

bool QtMessageQueue::eventFilter(QObject* watched, QEvent* e)
{
    // The application is quitting: the acquisition loop ends, and the quit goes on to the main loop.
    if (e->type() == QEvent::Quit && watched == QCoreApplication::instance())
        m_quit = true;
    return false;
}

} // namespace plat
