/*
 * Asks for a desktop entry with a file dialog limited to *.desktop files. The dialog opens in the
 * first existing applications folder and lists all existing ones in the sidebar.
 */
#include "app/settings/ChooseAppDialog.hpp"

#include <QFileDialog>
#include <QList>
#include <QStringList>
#include <QUrl>
#include <filesystem>
#include <system_error>

#include "core/shape/ApplicationNames.hpp"

namespace parlo {
namespace {

// The applications folders that exist; the system's first, where installed applications are.
QStringList applicationFolders() {
    QStringList system;
    QStringList user;
    const auto folders = ApplicationNames::foldersFromEnvironment();
    for (std::size_t index = 0; index < folders.size(); ++index) {
        std::error_code error;
        if (std::filesystem::is_directory(folders[index], error)) {
            (index == 0 ? user : system).append(QString::fromStdString(folders[index].string()));
        }
    }
    return system + user;
}

}  // namespace

QString ChooseAppDialog::ask(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("Choose App"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Applications (*.desktop)"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    const QStringList folders = applicationFolders();
    if (!folders.isEmpty()) {
        // With no existing folder, the dialog keeps its own start folder and sidebar.
        dialog.setDirectory(folders.front());
        QList<QUrl> places;
        for (const QString& folder : folders) {
            places.append(QUrl::fromLocalFile(folder));
        }
        dialog.setSidebarUrls(places);
    }
    // Cancelling, or accepting with nothing selected, returns an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().front();
}

}  // namespace parlo
