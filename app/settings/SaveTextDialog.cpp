/*
 * Runs a modal save dialog and reduces its outcome to one path; a cancel and an accept with
 * nothing selected both give an empty text.
 */
#include "app/settings/SaveTextDialog.hpp"

#include <QDir>
#include <QFileDialog>

namespace parlo {

QString SaveTextDialog::ask(QWidget* parent, const QString& title, const QString& filter,
                            const QString& proposedName) {
    QFileDialog dialog(parent, title, QDir::homePath(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(proposedName);
    // Checking selectedFiles first keeps constFirst from running on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

}  // namespace parlo
