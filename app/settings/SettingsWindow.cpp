/*
 * Builds the settings window as a tab widget over a placeholder label, which shows until the first
 * tab is added. Pages are kept in pages_ by their SettingsTab key, and tabs are inserted in the
 * order of those keys. Selection changes, present and currentTab all look pages up in that same
 * map.
 */
#include "app/settings/SettingsWindow.hpp"

#include <QIcon>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/settings/FormStyle.hpp"

namespace parlo {

SettingsWindow::SettingsWindow(std::function<void(SettingsTab)> onTabChosen)
    : onTabChosen_(std::move(onTabChosen)) {
    setWindowTitle(QStringLiteral("Parlo Settings"));
    setMinimumSize(minimumSize);
    resize(idealSize);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(&tabs_);
    layout->addWidget(&empty_);
    empty_.setAlignment(Qt::AlignCenter);
    empty_.setWordWrap(true);
    empty_.setText(
        QStringLiteral("Parlo's settings are not shown in this version yet.\nThey are kept in "
                       "~/.config/Parlo/defaults.json."));
    tabs_.setVisible(false);
    // Fires on every change of selection, including the one the first insertTab causes and
    // present's setCurrentWidget, so onTabChosen_ hears those too; a page missing from pages_ is
    // ignored.
    QObject::connect(&tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        const QWidget* page = tabs_.widget(index);
        for (const auto& [tab, shown] : pages_) {
            if (shown == page && onTabChosen_) {
                onTabChosen_(tab);
            }
        }
    });
}

void SettingsWindow::addTab(SettingsTab tab, QWidget* content) {
    // The capped wrapper is the page stored in pages_ and tabs_, so later lookups compare against
    // it rather than against content.
    QWidget* page = isCapped(tab) ? FormStyle::capped(content) : content;
    // Later tabs of the window's order go after this one.
    int index = 0;
    // The index counts the placed keys that sort before this one: with keys A and C placed, adding
    // B gives index 1, between them.
    for (const auto& [placed, _] : pages_) {
        if (placed < tab) {
            ++index;
        }
    }
    pages_[tab] = page;
    tabs_.insertTab(index, page,
                    QIcon::fromTheme(QString::fromUtf8(iconName(tab).data(), iconName(tab).size())),
                    QString::fromUtf8(title(tab).data(), title(tab).size()));
    tabs_.setVisible(true);
    empty_.setVisible(false);
}

void SettingsWindow::present(SettingsTab tab) {
    if (const auto found = pages_.find(tab); found != pages_.end()) {
        tabs_.setCurrentWidget(found->second);
    }
    show();
    raise();
    activateWindow();
}

std::optional<SettingsTab> SettingsWindow::currentTab() const {
    const QWidget* page = tabs_.currentWidget();
    for (const auto& [tab, shown] : pages_) {
        if (shown == page) {
            return tab;
        }
    }
    return std::nullopt;
}

}  // namespace parlo
