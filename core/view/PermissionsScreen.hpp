#ifndef PARLO_CORE_VIEW_PERMISSIONSSCREEN_HPP
#define PARLO_CORE_VIEW_PERMISSIONSSCREEN_HPP

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/permissions/Permission.hpp"
#include "core/permissions/PermissionStatuses.hpp"

namespace parlo {

// What the permissions screen shows: a caption, one row per permission, and a refresh button.
// The screen is the Permissions tab of the settings and a step of the onboarding, which words
// the accessibility row for its moment.
class PermissionsScreen {
  public:
    enum class Variant { onboarding, settings };
    enum class Button { openSoundSettings };
    // The colour of a status symbol.
    enum class Tone { positive, negative, secondary };

    struct Row {
        Permission permission;
        std::string title;
        std::optional<PermissionStatus> status;  // nullopt: not read yet
        std::string statusWord;
        std::string iconName;  // a freedesktop icon name
        Tone tone;
        std::string detail;
        std::vector<Button> buttons;  // in the order shown
    };

    static constexpr std::string_view caption =
        "Parlo needs three things from your system. Status updates after each change.";
    static constexpr std::string_view refreshLabel = "Refresh status";
    static constexpr std::string_view checkingWord = "Checking…";

    // The three rows in their order: microphone, speech model, accessibility. Without statuses
    // (none read yet) each row says it is checking.
    static std::vector<Row> rows(Variant variant,
                                 const std::optional<PermissionStatuses>& statuses);

    static std::string_view buttonLabel(Button button);
    static std::string_view iconName(PermissionStatus status);
    static Tone tone(PermissionStatus status);
};

}  // namespace parlo

#endif
