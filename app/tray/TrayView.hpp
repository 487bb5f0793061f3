#ifndef PARLO_APP_TRAY_TRAYVIEW_HPP
#define PARLO_APP_TRAY_TRAYVIEW_HPP

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <functional>

#include "core/view/TrayIcon.hpp"
#include "core/view/TrayMenu.hpp"

namespace parlo {

// The tray icon titled "Parlo" and its menu, both made again from the state whenever a value they
// show changes, and the menu also each time it opens (settings such as the engine may have been
// changed elsewhere).
class TrayView {
  public:
    using InputSource = std::function<TrayMenu::Inputs()>;
    using CommandHandler = std::function<void(const MenuCommand&)>;

    TrayView(InputSource inputs, CommandHandler onCommand);

    void show() { icon_.show(); }
    void hide() { icon_.hide(); }
    void refresh();

    QMenu& menu() { return menu_; }
    const QSystemTrayIcon& icon() const { return icon_; }
    TrayIcon shownIcon() const { return shownIcon_; }

    // The theme's icon for `icon`, else the one Parlo ships.
    static QIcon iconFor(TrayIcon icon);

  private:
    InputSource inputs_;
    CommandHandler onCommand_;
    QMenu menu_;
    QSystemTrayIcon icon_;
    TrayIcon shownIcon_ = TrayIcon::idle;
};

}  // namespace parlo

#endif
