/*
 * Keeps the three strings of each settings tab in one switch, so the raw value, title and icon
 * name come from a single table. settingsTabFromRawValue maps a raw value back by searching
 * allSettingsTabs.
 */
#include "core/app/SettingsTab.hpp"

#include <algorithm>

namespace parlo {
namespace {

struct TabText {
    std::string_view raw;
    std::string_view title;
    std::string_view icon;
};

// The switch names every enumerator. The return after it is reached only by a value outside the
// enumeration, such as a cast integer, which gets the general tab's strings.
constexpr TabText text(SettingsTab tab) {
    switch (tab) {
        case SettingsTab::general:
            return {"general", "General", "preferences-system"};
        case SettingsTab::permissions:
            return {"permissions", "Permissions", "security-high"};
        case SettingsTab::stt:
            return {"stt", "STT", "audio-input-microphone"};
        case SettingsTab::shapes:
            return {"shapes", "Shapes", "view-list-details"};
        case SettingsTab::personalization:
            return {"personalization", "Personalization", "format-text-bold"};
        case SettingsTab::history:
            return {"history", "History", "document-open-recent"};
        case SettingsTab::stats:
            return {"stats", "Stats", "office-chart-bar"};
        case SettingsTab::transcribe:
            return {"transcribe", "Transcribe", "audio-x-generic"};
        case SettingsTab::privacy:
            return {"privacy", "Privacy", "changes-prevent"};
        case SettingsTab::help:
            return {"help", "Help", "help-browser"};
        case SettingsTab::about:
            return {"about", "About", "help-about"};
    }
    return {"general", "General", "preferences-system"};
}

}  // namespace

std::string_view rawValue(SettingsTab tab) {
    return text(tab).raw;
}

std::string_view title(SettingsTab tab) {
    return text(tab).title;
}

std::string_view iconName(SettingsTab tab) {
    return text(tab).icon;
}

// Only shapes, history and transcribe use the full width; every other tab is capped, including any
// tab added later and not listed here.
bool isCapped(SettingsTab tab) {
    return tab != SettingsTab::shapes && tab != SettingsTab::history &&
           tab != SettingsTab::transcribe;
}

// Linear search comparing raw values exactly. An unknown string, an empty one, or a title such as
// "General" instead of "general" gives nullopt. Only tabs listed in allSettingsTabs can be found.
std::optional<SettingsTab> settingsTabFromRawValue(std::string_view raw) {
    const auto* found = std::find_if(allSettingsTabs.begin(), allSettingsTabs.end(),
                                     [&](SettingsTab tab) { return rawValue(tab) == raw; });
    if (found == allSettingsTabs.end()) {
        return std::nullopt;
    }
    return *found;
}

}  // namespace parlo
