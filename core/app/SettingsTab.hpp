#ifndef PARLO_CORE_APP_SETTINGSTAB_HPP
#define PARLO_CORE_APP_SETTINGSTAB_HPP

#include <array>
#include <optional>
#include <string_view>

namespace parlo {

// The tabs of the settings window, in the window's order.
enum class SettingsTab {
    general,
    permissions,
    stt,
    shapes,
    personalization,
    history,
    stats,
    transcribe,
    privacy,
    help,
    about,
};

inline constexpr std::array<SettingsTab, 11> allSettingsTabs{SettingsTab::general,
                                                             SettingsTab::permissions,
                                                             SettingsTab::stt,
                                                             SettingsTab::shapes,
                                                             SettingsTab::personalization,
                                                             SettingsTab::history,
                                                             SettingsTab::stats,
                                                             SettingsTab::transcribe,
                                                             SettingsTab::privacy,
                                                             SettingsTab::help,
                                                             SettingsTab::about};

std::string_view rawValue(SettingsTab tab);  // "general", "permissions", …
std::string_view title(SettingsTab tab);     // "General", "Permissions", …
std::string_view iconName(SettingsTab tab);  // a freedesktop icon name
std::optional<SettingsTab> settingsTabFromRawValue(std::string_view raw);
// Whether the tab's content keeps a readable width in a wide window (forms, texts) rather than
// using the whole width (lists, tables, results).
bool isCapped(SettingsTab tab);

}  // namespace parlo

#endif
