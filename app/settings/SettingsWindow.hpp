#ifndef PARLO_APP_SETTINGS_SETTINGSWINDOW_HPP
#define PARLO_APP_SETTINGS_SETTINGSWINDOW_HPP

#include <QLabel>
#include <QTabWidget>
#include <QWidget>
#include <functional>
#include <map>

#include "core/app/SettingsTab.hpp"

namespace parlo {

// The one settings window. Its tabs come in the window's order as they are added; the selected
// tab and the state's `settingsTab` mirror each other, so the menu can open it on a given tab.
class SettingsWindow final : public QWidget {
  public:
    static constexpr QSize minimumSize{720, 520};
    static constexpr QSize idealSize{980, 640};

    // `onTabChosen` hears the tab the user selects.
    explicit SettingsWindow(std::function<void(SettingsTab)> onTabChosen);

    // Places `content` (owned by the window from now on) as `tab`; a capped tab's content is
    // kept to a readable width, centred and pinned to the top.
    void addTab(SettingsTab tab, QWidget* content);
    // Shows `tab` (when the window has it), then raises and focuses the window.
    void present(SettingsTab tab);
    std::optional<SettingsTab> currentTab() const;

  private:
    std::function<void(SettingsTab)> onTabChosen_;
    QTabWidget tabs_;
    QLabel empty_;
    std::map<SettingsTab, QWidget*> pages_;  // owned by tabs_
};

}  // namespace parlo

#endif
