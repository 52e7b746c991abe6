/*
 * Turns the configured open and save objects into Qt file dialogs and copies the user's choice
 * back. Execute builds the dialog through the virtual CreateDialog, runs it modally, then writes
 * the chosen name and 1-based filter index into the object's fields. SaveDialog adds overwrite,
 * sizing and suffix-following options on top of the base dialog. NameFiltersFromFilterText turns
 * the "|" filter text into Qt name filters.
 */
#include "FileDialogs.h"

#include <QFileDialog>
#include <QPointer>
#include <QRegularExpression>

namespace plat {

QStringList NameFiltersFromFilterText(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(u'|');
    // Takes description and pattern pairs, so a trailing unpaired part is dropped;
    // "Jpeg|*.jpg;*.jpeg" becomes "Jpeg (*.jpg *.jpeg)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(u';', u' ');
        if (description.endsWith(u'(' + patterns + u')'))
            result << description;
        else
            result << description + QStringLiteral(" (") + patterns + u')';
    }
    return result;
}

QFileDialog* FileDialog::CreateDialog(QWidget* parent) const
{
    auto* dialog = new QFileDialog(parent, Title, InitialDir);
    dialog->setAcceptMode(m_save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(m_save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Qt appends the suffix itself; a pattern form such as "*.bmp" names the same suffix.
    QString suffix = DefaultExt;
    // Strips a leading "*." or ".", so "*.bmp" and ".bmp" both give "bmp".
    suffix.remove(QRegularExpression(QStringLiteral("^\\*?\\.")));
    dialog->setDefaultSuffix(suffix);
    const QStringList filters = NameFiltersFromFilterText(Filter);
    dialog->setNameFilters(filters);
    // An index outside the filters leaves Qt's default selection.
    if (FilterIndex >= 1 && FilterIndex <= filters.size())
        dialog->selectNameFilter(filters[FilterIndex - 1]);
    if (!FileName.isEmpty())
        dialog->selectFile(FileName);
    return dialog;
}

bool FileDialog::Execute(QWidget* parent)
{
    // The parent may go away while the dialog runs its own loop, taking the dialog with it.
    QPointer<QFileDialog> dialog(CreateDialog(parent));
    // The dialog pointer is checked only after exec, because the QPointer turns null if the parent
    // destroyed the dialog meanwhile.
    const bool accepted = dialog->exec() == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty();
    if (accepted) {
        FileName = dialog->selectedFiles().first();
        // A filter not in the list gives indexOf -1, stored as 0.
        FilterIndex = static_cast<int>(dialog->nameFilters().indexOf(dialog->selectedNameFilter())) + 1;
    }
    delete dialog.data();
    return accepted;
}

QFileDialog* SaveDialog::CreateDialog(QWidget* parent) const
{
    QFileDialog* dialog = FileDialog::CreateDialog(parent);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !OverwritePrompt);
    dialog->setSizeGripEnabled(EnableSizing);
    if (ExtensionFollowsFilter) {
        // Takes the first "*.ext" of a filter, so "Jpeg (*.jpg *.jpeg)" sets "jpg".
        auto follow = [dialog](const QString& filter) {
            const QRegularExpressionMatch pattern = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
            if (pattern.hasMatch())
                dialog->setDefaultSuffix(pattern.captured(1));
        };
        follow(dialog->selectedNameFilter());
        // The dialog is the connection's context, so the connection ends with it.
        QObject::connect(dialog, &QFileDialog::filterSelected, dialog, follow);
    }
    return dialog;
}

} // namespace plat
