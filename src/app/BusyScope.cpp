/*
 * Sets the form's activity for the scope's lifetime and restores the previous one at destruction,
 * so scopes can nest. Show updates the status bar, the progress bar, the cancel button and the
 * scan commands from that activity.
 */
#include "BusyScope_p.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

TVantric_Form::BusyScope::BusyScope(TVantric_Form& form, TActivity activity, const QString& text)
    : m_form(form), m_previous(form.m_activity)
{
    form.m_activity = activity;
    Show(text);
}

TVantric_Form::BusyScope::~BusyScope()
{
    m_form.m_activity = m_previous;
    // Only the outermost scope, whose previous activity was Idle, shows the done text and carries
    // out a close asked for meanwhile. The close is queued through the event loop rather than run
    // inside the destructor.
    if (m_previous != TActivity::Idle)
        return;
    Show(m_doneText);
    if (m_form.m_closeWanted)
        QTimer::singleShot(0, &m_form, &QWidget::close);
}

void TVantric_Form::BusyScope::Show(const QString& text)
{
    const bool scanning = m_form.m_activity == TActivity::Scanning;
    const bool busy = m_form.m_activity != TActivity::Idle;
    m_form.Status_Label->setText(text);
    m_form.Progress_Bar->setVisible(busy);
    m_form.Annuler_Btn->setVisible(scanning);
    m_form.Annuler_Btn->setEnabled(scanning);
    m_form.Scanner_Btn->setEnabled(!scanning);
    m_form.Sanner_Menu->setEnabled(!scanning);
    m_form.SelectionnerSource_Menu->setEnabled(!scanning);
    // Drawn now: a print keeps the event loop away until its printer lets it run.
    m_form.statusBar()->repaint();
}
