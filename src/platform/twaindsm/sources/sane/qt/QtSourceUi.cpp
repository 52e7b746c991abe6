/*
 * Implements SourceUi with Qt widgets inside the host application's own event loop. The scanning
 * thread only writes progress and the end of a scan into a mutex-guarded mailbox. A 30 ms timer on
 * the application's thread drains that mailbox into the dialog or the progress window. Clicks
 * reach the source's hooks through Later, queued on a private anchor object, so a hook runs only
 * after the click handler has returned. MakeQtSourceUi returns nothing unless the process has a
 * QApplication.
 */
#include "platform/twaindsm/sources/sane/qt/QtSourceUi.h"

#include "platform/twaindsm/sources/sane/qt/ProgressWindow.h"
#include "platform/twaindsm/sources/sane/qt/ScanDialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <mutex>
#include <optional>
#include <utility>

namespace plat::sane {

namespace {

// Runs on the application's thread, later: the source's hooks may end in the application closing the
// source, which must not happen inside the click that asked for it. Only the application's thread calls it.
template <typename F>
void Later(QObject* anchor, F f)
{
    QMetaObject::invokeMethod(anchor, std::move(f), Qt::QueuedConnection);
}

// How often the windows take up what the scanning thread told.
constexpr int kPollMs = 30;

class QtSourceUi final : public SourceUi {
public:
    // The parentless anchor owns the timer and is the context of every queued call. It lives on
    // the thread that builds this object.
    QtSourceUi() : m_anchor(new QObject)
    {
        m_poll = new QTimer(m_anchor);
        m_poll->setInterval(kPollMs);
        QObject::connect(m_poll, &QTimer::timeout, m_anchor, [this] { TakeUp(); });
    }

    ~QtSourceUi() override
    {
        Hide();
        delete m_poll;   // its ticks reach this object
        // deleteLater leaves the deletion to the event loop, so a window is not destroyed while
        // one of its own handlers is on the stack.
        if (m_dialog) m_dialog->deleteLater();
        if (m_progress) m_progress->deleteLater();
        m_anchor->deleteLater();
    }

    bool ShowDialog(const std::string& title, const DeviceCaps& caps, const ScanSettings& settings,
                    DialogHooks hooks) override
    {
        // Replaces any earlier dialog. m_dialog is a QPointer, so it turns null if that dialog is
        // destroyed elsewhere.
        if (m_dialog) m_dialog->deleteLater();
        m_dialog = new ScanDialog(QString::fromStdString(title), caps, settings);
        QObject* anchor = m_anchor;
        // The hooks and the settings are copied into the queued call, so it does not depend on the
        // dialog, which may be gone by the time the call runs.
        m_dialog->onScan = [anchor, hooks](const ScanSettings& s) { Later(anchor, [hooks, s] { hooks.scan(s); }); };
        m_dialog->onCancel = [anchor, hooks] { Later(anchor, [hooks] { hooks.cancel(); }); };
        m_dialog->onClose = [anchor, hooks] { Later(anchor, [hooks] { hooks.close(); }); };
        m_dialog->show();
        m_poll->start();
        return true;
    }

    void ShowProgress(const std::string& title, std::function<void()> cancel) override
    {
        // The window is reused across scans; each call only replaces its onCancel.
        if (!m_progress) m_progress = new ProgressWindow(QString::fromStdString(title));
        QObject* anchor = m_anchor;
        m_progress->onCancel = [anchor, cancel] { Later(anchor, cancel); };
        m_progress->SetProgress(0);
        m_progress->show();
        m_poll->start();
    }

    // The scanning thread only leaves word here; the windows are the application's thread's.
    void Progress(int percent) override
    {
        // Only the latest value is kept. If the thread reports 10, 20 and 30 between two ticks,
        // the windows show only 30.
        std::lock_guard lock(m_told.lock);
        m_told.percent = percent;
    }

    void ScanEnded(const std::string& error) override
    {
        std::lock_guard lock(m_told.lock);
        // Any text, even an empty one, ends the scan state in the dialog on the next tick.
        m_told.ended = error;
    }

    void Hide() override
    {
        // Drains the mailbox before stopping the timer, so a report that came in after the last
        // tick still reaches the windows before they hide.
        TakeUp();
        m_poll->stop();
        if (m_dialog) m_dialog->hide();
        if (m_progress) m_progress->hide();
    }

    // Runs a nested event loop for ms milliseconds, in which queued hooks and timer ticks can run.
    void Pump(int ms) override
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

private:
    void TakeUp()
    {
        // Swaps the values out under the lock and touches widgets only afterwards, so the scanning
        // thread never waits on widget work.
        std::optional<int> percent;
        std::optional<std::string> ended;
        {
            std::lock_guard lock(m_told.lock);
            percent = std::exchange(m_told.percent, std::nullopt);
            ended = std::exchange(m_told.ended, std::nullopt);
        }
        if (percent) {
            if (m_dialog) m_dialog->SetProgress(*percent);
            if (m_progress) m_progress->SetProgress(*percent);
        }
        // Only the dialog reacts to the end of a scan; the progress window is left as it is.
        if (ended && m_dialog) {
            m_dialog->SetScanning(false);
            m_dialog->ShowError(QString::fromStdString(*ended));
        }
    }

    struct Told {
        std::mutex lock;
        std::optional<int> percent;
        std::optional<std::string> ended;
    };

    QObject* m_anchor;
    QTimer* m_poll;
    Told m_told;
    QPointer<ScanDialog> m_dialog;
    QPointer<ProgressWindow> m_progress;
};

}  // namespace

std::unique_ptr<SourceUi> MakeQtSourceUi()
{
    // qobject_cast returns null for no application at all and for a core or GUI application
    // without widgets.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    return std::make_unique<QtSourceUi>();
}

}  // namespace plat::sane
