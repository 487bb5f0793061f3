#include "app/tray/MenuBuilder.hpp"

#include <QAction>
#include <QKeySequence>

namespace parlo {
namespace {

// Menu texts are shown as they are: an ampersand would otherwise mark a mnemonic.
QString shown(const std::string& text) {
    return QString::fromStdString(text).replace('&', QStringLiteral("&&"));
}

}  // namespace

void MenuBuilder::fill(QMenu& menu, const std::vector<MenuRow>& rows, const Handler& onCommand) {
    menu.clear();  // also deletes the sub-menus made below, which the menu owns
    for (const MenuRow& row : rows) {
        switch (row.kind) {
            case MenuRow::Kind::separator:
                menu.addSeparator();
                break;
            case MenuRow::Kind::text:
                // A menu item holds one line: a text of several takes one item per line.
                for (const QString& line : shown(row.title).split('\n')) {
                    menu.addAction(line)->setEnabled(false);
                }
                break;
            case MenuRow::Kind::submenu: {
                auto* submenu = new QMenu(shown(row.title), &menu);
                fill(*submenu, row.children, onCommand);
                menu.addMenu(submenu);
                break;
            }
            case MenuRow::Kind::button: {
                QAction* action = menu.addAction(shown(row.title));
                action->setEnabled(row.enabled);
                if (row.checked) {
                    action->setCheckable(true);
                    action->setChecked(*row.checked);
                }
                if (!row.shortcut.empty()) {
                    action->setShortcut(QKeySequence(QString::fromStdString(row.shortcut)));
                }
                QObject::connect(action, &QAction::triggered, &menu,
                                 [onCommand, command = row.command] { onCommand(command); });
                break;
            }
        }
    }
}

}  // namespace parlo
