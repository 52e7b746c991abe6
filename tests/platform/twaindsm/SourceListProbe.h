#pragma once
// The manager's source dialog lists its sources on a thread of its own; its list is disabled until they
// are there.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QWidget>

// The dialog's list once its sources are found; null when they did not come within 10 s.
inline QListWidget* FilledSourceList(QWidget* dialog)
{
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("sources"));
    QElapsedTimer waited;
    waited.start();
    while (list && !list->isEnabled() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return list && list->isEnabled() ? list : nullptr;
}
