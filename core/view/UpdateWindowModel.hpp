#ifndef PARLO_CORE_VIEW_UPDATEWINDOWMODEL_HPP
#define PARLO_CORE_VIEW_UPDATEWINDOWMODEL_HPP

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/update/AppcastItem.hpp"
#include "core/update/Installation.hpp"
#include "core/update/UpdateCheckResult.hpp"

namespace parlo {

// What the update window shows at each step: an offer of a newer version (with its notes and the
// three choices, or, for a copy the package manager owns, where to get it), the download's
// progress, a failure, or the answer of a check the user asked for.
struct UpdateWindowModel {
    enum class Button { installAndRestart, later, skip, ok };

    std::string title;
    std::string message;
    std::string notes;               // the release's own notes (text or HTML), empty when none
    std::string notesLink;           // an https address, empty when none
    std::optional<double> progress;  // shown while downloading, 0…1
    std::string problem;             // a failure of the last attempt, empty when none
    std::vector<Button> buttons;     // in reading order; the last one is the default
    bool buttonsEnabled = true;

    static constexpr std::string_view windowTitle = "Software Update";

    // A newer version than `currentVersion`, for this kind of installation.
    static UpdateWindowModel offer(const AppcastItem& item, Installation::Kind kind,
                                   std::string_view currentVersion);
    // The offer while its archive downloads (`fraction` of it so far).
    static UpdateWindowModel downloading(const AppcastItem& item, std::string_view currentVersion,
                                         double fraction);
    // The offer again after a failed installation, with why it failed.
    static UpdateWindowModel installFailed(const AppcastItem& item, std::string_view currentVersion,
                                           std::string_view problem);
    // The answer to a check the user asked for that found nothing to offer.
    static UpdateWindowModel answer(const UpdateCheckResult& result,
                                    std::string_view currentVersion);

    static std::string buttonText(Button button);
    // "0.6 (6)": the release's short version and build version.
    static std::string versionOf(const AppcastItem& item);
};

}  // namespace parlo

#endif
