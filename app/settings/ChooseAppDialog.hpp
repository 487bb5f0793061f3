#ifndef PARLO_APP_SETTINGS_CHOOSEAPPDIALOG_HPP
#define PARLO_APP_SETTINGS_CHOOSEAPPDIALOG_HPP

#include <QString>
#include <QWidget>

namespace parlo {

// "Choose App…": a file dialog on the applications folders (the system's first, where installed
// applications are, all of them in the sidebar) that shows only desktop entries.
class ChooseAppDialog {
  public:
    // The chosen desktop entry's path, or an empty text when the user cancelled.
    static QString ask(QWidget* parent);
};

}  // namespace parlo

#endif
