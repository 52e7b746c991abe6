#include "SelectSourceDialog.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace plat::dsm {

bool SelectSourceDialog::Available()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

void SelectSourceDialog::WakeApplication()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(app->thread()))
            dispatcher->wakeUp();
    }
}

int SelectSourceDialog::Run(const std::vector<std::string>& names, int selected, unsigned long long parentWindow)
{
    QWidget* parent = parentWindow ? QWidget::find(static_cast<WId>(parentWindow)) : nullptr;
    if (parent)
        parent = parent->window();
    QDialog dialog(parent);
    dialog.setObjectName(QString::fromLatin1(ObjectName));
    dialog.setWindowTitle(QStringLiteral("Sélectionner une source"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(names.empty() ? QStringLiteral("Aucune source n'est installée.")
                                               : QStringLiteral("Sources :"),
                                 &dialog));
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QString::fromLatin1(ListName));
    for (const auto& name : names)
        list->addItem(QString::fromLocal8Bit(name.c_str()));
    if (selected >= 0 && selected < list->count())
        list->setCurrentRow(selected);
    else if (list->count() > 0)
        list->setCurrentRow(0);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* choose = buttons->addButton(QStringLiteral("Sélectionner"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    choose->setDefault(true);
    choose->setEnabled(list->currentRow() >= 0);
    layout->addWidget(buttons);
    QObject::connect(list, &QListWidget::currentRowChanged, choose, [choose](int row) { choose->setEnabled(row >= 0); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.resize(360, 260);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return list->currentRow();
}

} // namespace plat::dsm
