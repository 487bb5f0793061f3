#ifndef PARLO_APP_SETTINGS_SAVETEXTDIALOG_HPP
#define PARLO_APP_SETTINGS_SAVETEXTDIALOG_HPP

#include <QString>
#include <QWidget>

namespace parlo {

// The desktop's save dialog for a text file the user exports, starting in the home folder with
// the proposed name; ".txt" is added when the user types a name without one.
class SaveTextDialog {
  public:
    // The chosen path, or an empty text when the user cancelled.
    static QString ask(QWidget* parent, const QString& title, const QString& filter,
                       const QString& proposedName);
};

}  // namespace parlo

#endif
