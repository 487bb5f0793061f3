#ifndef PARLO_APP_PERMISSIONS_PERMISSIONROW_HPP
#define PARLO_APP_PERMISSIONS_PERMISSIONROW_HPP

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "core/view/PermissionsScreen.hpp"

class QHBoxLayout;

namespace parlo {

// One permission: its status symbol, the title with the status word, what it is for, and its
// buttons, with room for a line about what a button did.
class PermissionRow final : public QWidget {
  public:
    using ButtonHandler = std::function<void(PermissionsScreen::Button)>;

    explicit PermissionRow(ButtonHandler onButton, QWidget* parent = nullptr);

    void setRow(const PermissionsScreen::Row& row);
    // Empty: no line.
    void setMessage(const QString& message);

    QLabel& title() { return *title_; }
    QLabel& statusWord() { return *status_; }
    QLabel& detail() { return *detail_; }
    QLabel& message() { return *message_; }
    // nullptr when the row has no such button now.
    QPushButton* button(PermissionsScreen::Button button) const;

  private:
    QPushButton* makeButton(PermissionsScreen::Button button);

    ButtonHandler onButton_;
    QLabel* symbol_;
    QLabel* title_;
    QLabel* status_;
    QLabel* detail_;
    QHBoxLayout* buttonRow_;
    QLabel* message_;
    std::map<PermissionsScreen::Button, QPushButton*> buttons_;
    std::string shownIcon_;
    PermissionsScreen::Tone shownTone_ = PermissionsScreen::Tone::secondary;
};

}  // namespace parlo

#endif
