/*
 * Shows the tray icon and its menu, both built from the inputs that the callback returns. Each
 * refresh reads those inputs once. It changes the icon only when the chosen kind differs from the
 * one shown, or when no icon is set yet, and it always rebuilds the menu. The menu's aboutToShow
 * also triggers a refresh, so an opened menu reflects the current inputs.
 */
#include "app/tray/TrayView.hpp"

#include <utility>

#include "app/tray/MenuBuilder.hpp"

namespace parlo {
namespace {

QString shippedIcon(TrayIcon icon) {
    switch (icon) {
        case TrayIcon::warning:
            return QStringLiteral(":/icons/tray-warning.svg");
        case TrayIcon::microphoneOff:
            return QStringLiteral(":/icons/tray-mic-muted.svg");
        case TrayIcon::recording:
            return QStringLiteral(":/icons/tray-mic-recording.svg");
        case TrayIcon::idle:
            return QStringLiteral(":/icons/tray-mic.svg");
    }
    // Reached only for a value outside the four enumerators; it falls back to the idle microphone.
    return QStringLiteral(":/icons/tray-mic.svg");
}

}  // namespace

TrayView::TrayView(InputSource inputs, CommandHandler onCommand)
    : inputs_(std::move(inputs)), onCommand_(std::move(onCommand)) {
    icon_.setToolTip(QStringLiteral("Parlo"));
    icon_.setContextMenu(&menu_);
    QObject::connect(&menu_, &QMenu::aboutToShow, &menu_, [this] { refresh(); });
    refresh();
}

void TrayView::refresh() {
    const TrayMenu::Inputs inputs = inputs_();
    const TrayIcon icon = trayIconFor(inputs.values);
    // shownIcon_ starts as idle, so without the null check a first refresh that yields idle would
    // leave the tray with no icon at all.
    if (icon != shownIcon_ || icon_.icon().isNull()) {
        shownIcon_ = icon;
        icon_.setIcon(iconFor(icon));
    }
    MenuBuilder::fill(menu_, TrayMenu::rows(inputs), onCommand_);
}

// The theme's icon of that name is used when the theme has one; otherwise the icon shipped in the
// resources is used.
QIcon TrayView::iconFor(TrayIcon icon) {
    return QIcon::fromTheme(QString::fromStdString(std::string(themeIconName(icon))),
                            QIcon(shippedIcon(icon)));
}

}  // namespace parlo
