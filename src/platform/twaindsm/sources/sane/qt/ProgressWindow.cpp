/*
 * Shows a parentless tool window that stays on top, with a label, a 0 to 100 progress bar and a
 * cancel button. Both the button and the window's close box end in onCancel, which the owner sets
 * after construction.
 */
#include "platform/twaindsm/sources/sane/qt/ProgressWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace plat::sane {

ProgressWindow::ProgressWindow(const QString& title) : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName("VantricSaneProgress");
    setWindowTitle(title);
    auto* label = new QLabel(QStringLiteral("Numérisation en cours..."));
    m_bar = new QProgressBar;
    m_bar->setObjectName("progress");
    m_bar->setRange(0, 100);
    auto* cancel = new QPushButton(QStringLiteral("Annuler"));
    cancel->setObjectName("cancel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_bar);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    setMinimumWidth(320);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (onCancel) onCancel();
    });
}

void ProgressWindow::SetProgress(int percent)
{
    // A 0..0 range makes Qt show a busy indicator instead of a percentage.
    if (percent < 0)
        m_bar->setRange(0, 0);
    else
        m_bar->setValue(percent);
}

void ProgressWindow::closeEvent(QCloseEvent* event)
{
    // The window does not close itself; it stays until its owner hides it, and a close is turned
    // into a cancel.
    event->ignore();
    if (onCancel) onCancel();
}

}  // namespace plat::sane
