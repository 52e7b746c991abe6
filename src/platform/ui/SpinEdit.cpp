#include "SpinEdit.h"

#include <QLineEdit>

namespace plat {

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent), m_reported(lineEdit()->text())
{
    // Typing reaches the edit's signal; steps and values set reach the spin box's, with the edit's own
    // signal held back. A typed valid number reaches both, and is reported once.
    connect(lineEdit(), &QLineEdit::textChanged, this, &SpinEdit::ReportText);
    connect(this, &QSpinBox::textChanged, this, &SpinEdit::ReportText);
}

QString SpinEdit::Text() const
{
    return lineEdit()->text();
}

void SpinEdit::SetText(const QString& text)
{
    lineEdit()->setText(text);
}

void SpinEdit::ReportText()
{
    const QString text = lineEdit()->text();
    if (text == m_reported)
        return;
    m_reported = text;
    emit TextChanged(text);
}

} // namespace plat
