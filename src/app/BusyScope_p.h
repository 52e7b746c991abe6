#pragma once
// What the window is busy with, for the time of a scan or a print: the status bar says it and shows the
// progress, the cancel button is there for a scan, and the commands that would start a second scan wait.
// A close asked for meanwhile happens once the command has ended.

#include "Vantric_Form.h"

#include <QString>

class TVantric_Form::BusyScope {
public:
    BusyScope(TVantric_Form& form, TActivity activity, const QString& text);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    // What the status bar says once the work is over (nothing by default).
    void SetDoneText(const QString& text) { m_doneText = text; }

private:
    void Show(const QString& text);

    TVantric_Form& m_form;
    TActivity m_previous;
    QString m_doneText;
};
