/*
 * Builds and runs the modal source-choosing dialog. The widgets are shown at once with a busy bar
 * and a disabled list; a std::jthread runs the lister while exec() keeps the event loop turning,
 * and a 30 ms timer on the dialog's thread takes the names across under a mutex and fills the list
 * once. Available tells callers whether Run can be used here, and WakeApplication only nudges the
 * event dispatcher.
 */
#include "SelectSourceDialog.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>
#include <thread>

namespace plat::dsm {

bool SelectSourceDialog::Available()
{
    // Widgets need a QApplication, not a bare QCoreApplication, and must be created on the
    // application's own thread.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

void SelectSourceDialog::WakeApplication()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // The dispatcher of the application's thread is woken, not one on the calling thread, so a
        // call from a source's worker thread still reaches the event loop.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(app->thread()))
            dispatcher->wakeUp();
    }
}

int SelectSourceDialog::Run(const Lister& lister, const std::string& preselected, unsigned long long parentWindow)
{
    // QWidget::find only knows widgets of this process, so a foreign or stale id gives no parent.
    // Its top-level window is taken so the dialog sits over the whole window rather than over a
    // child widget.
    QWidget* parent = parentWindow ? QWidget::find(static_cast<WId>(parentWindow)) : nullptr;
    if (parent)
        parent = parent->window();
    QDialog dialog(parent);
    dialog.setObjectName(QString::fromLatin1(ObjectName));
    dialog.setWindowTitle(QStringLiteral("Sélectionner une source"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QStringLiteral("Recherche des sources et des scanners…"), &dialog);
    layout->addWidget(label);
    auto* busy = new QProgressBar(&dialog);
    // A 0..0 range makes the bar an endless busy indicator until fill hides it.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    layout->addWidget(busy);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QString::fromLatin1(ListName));
    list->setEnabled(false);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* choose = buttons->addButton(QStringLiteral("Sélectionner"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    choose->setDefault(true);
    choose->setEnabled(false);
    layout->addWidget(buttons);
    // currentRow becomes -1 when no row is current, which keeps Choose disabled for an empty list.
    QObject::connect(list, &QListWidget::currentRowChanged, choose, [choose](int row) { choose->setEnabled(row >= 0); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.resize(380, 300);

    auto fill = [&, preselected](const std::vector<std::string>& names) {
        busy->hide();
        label->setText(names.empty() ? QStringLiteral("Aucune source n'est installée.") : QStringLiteral("Sources :"));
        // Stays 0 when nothing matches, so the first row is selected; with names {"A","B"} and
        // preselected "B" it becomes 1, and with duplicate names the last match wins.
        int selected = 0;
        for (std::size_t i = 0; i < names.size(); ++i) {
            list->addItem(QString::fromStdString(names[i]));
            if (!preselected.empty() && names[i] == preselected)
                selected = static_cast<int>(i);
        }
        list->setEnabled(true);
        if (list->count() > 0)
            list->setCurrentRow(selected);
        list->setFocus();
    };
    // The listing thread leaves its names here; the dialog's own thread takes them up.
    struct Found {
        std::mutex lock;
        bool done = false;
        std::vector<std::string> names;
    } found;
    QTimer poll;
    poll.setInterval(30);
    // Returns early until the listing is done. The names are moved out under the lock and shown
    // after it is released, and the timer is stopped first so fill runs only once.
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        std::vector<std::string> names;
        {
            std::lock_guard lock(found.lock);
            if (!found.done)
                return;
            names = std::move(found.names);
        }
        poll.stop();
        fill(names);
    });
    poll.start();
    {
        // Joined before the dialog goes: a listing still running when the user closes it is stopped.
        std::jthread listing([&found, &lister](std::stop_token stop) {
            // On leaving this block, including the early return, the jthread destructor requests
            // stop and joins. found and the lister therefore outlive the thread.
            std::vector<std::string> names = lister(stop);
            std::lock_guard lock(found.lock);
            found.names = std::move(names);
            found.done = true;
        });
        // The list is enabled only by fill, so an acceptance before the names arrived counts as a
        // cancel.
        if (dialog.exec() != QDialog::Accepted || !list->isEnabled())
            return -1;
    }
    // Items were added in the order of names, so the current row is an index into the lister's
    // result.
    return list->currentRow();
}

} // namespace plat::dsm
