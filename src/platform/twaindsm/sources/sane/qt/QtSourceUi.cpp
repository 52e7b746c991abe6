#include "platform/twaindsm/sources/sane/qt/QtSourceUi.h"

#include "platform/twaindsm/sources/sane/qt/ProgressWindow.h"
#include "platform/twaindsm/sources/sane/qt/ScanDialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace plat::sane {

namespace {

// Runs on the application's thread, later: the source's hooks may end in the application closing the
// source, which must not happen inside the click that asked for it.
template <typename F>
void Later(QObject* anchor, F f)
{
    QMetaObject::invokeMethod(anchor, std::move(f), Qt::QueuedConnection);
}

class QtSourceUi final : public SourceUi {
public:
    QtSourceUi() : m_anchor(new QObject) {}

    ~QtSourceUi() override
    {
        Hide();
        if (m_dialog) m_dialog->deleteLater();
        if (m_progress) m_progress->deleteLater();
        m_anchor->deleteLater();
    }

    bool ShowDialog(const std::string& title, const DeviceCaps& caps, const ScanSettings& settings,
                    DialogHooks hooks) override
    {
        if (m_dialog) m_dialog->deleteLater();
        m_dialog = new ScanDialog(QString::fromStdString(title), caps, settings);
        QObject* anchor = m_anchor;
        m_dialog->onScan = [anchor, hooks](const ScanSettings& s) { Later(anchor, [hooks, s] { hooks.scan(s); }); };
        m_dialog->onCancel = [anchor, hooks] { Later(anchor, [hooks] { hooks.cancel(); }); };
        m_dialog->onClose = [anchor, hooks] { Later(anchor, [hooks] { hooks.close(); }); };
        m_dialog->show();
        return true;
    }

    void ShowProgress(const std::string& title, std::function<void()> cancel) override
    {
        if (!m_progress) m_progress = new ProgressWindow(QString::fromStdString(title));
        QObject* anchor = m_anchor;
        m_progress->onCancel = [anchor, cancel] { Later(anchor, cancel); };
        m_progress->SetProgress(0);
        m_progress->show();
    }

    void Progress(int percent) override
    {
        QPointer<ScanDialog> dialog = m_dialog;
        QPointer<ProgressWindow> progress = m_progress;
        Later(m_anchor, [dialog, progress, percent] {
            if (dialog) dialog->SetProgress(percent);
            if (progress) progress->SetProgress(percent);
        });
    }

    void ScanEnded(const std::string& error) override
    {
        QPointer<ScanDialog> dialog = m_dialog;
        QString text = QString::fromStdString(error);
        Later(m_anchor, [dialog, text] {
            if (!dialog) return;
            dialog->SetScanning(false);
            dialog->ShowError(text);
        });
    }

    void Hide() override
    {
        if (m_dialog) m_dialog->hide();
        if (m_progress) m_progress->hide();
    }

    void Pump(int ms) override
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

private:
    QObject* m_anchor;
    QPointer<ScanDialog> m_dialog;
    QPointer<ProgressWindow> m_progress;
};

}  // namespace

std::unique_ptr<SourceUi> MakeQtSourceUi()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    return std::make_unique<QtSourceUi>();
}

}  // namespace plat::sane
