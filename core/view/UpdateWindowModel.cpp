/*
 * Builds the update window's contents for each step. offer sets the title, message, buttons, notes
 * and link for a newer release, according to who owns the installation. downloading and
 * installFailed start from a user-owned offer and change its message, progress or problem. answer
 * covers a user-requested check that produced no offer. versionOf formats an item's two versions
 * through AppVersion::line.
 */
#include "core/view/UpdateWindowModel.hpp"

#include "core/update/AppVersion.hpp"

namespace parlo {

std::string UpdateWindowModel::versionOf(const AppcastItem& item) {
    return AppVersion::line(item.shortVersion, item.version.text());
}

std::string UpdateWindowModel::buttonText(Button button) {
    switch (button) {
        case Button::installAndRestart:
            return "Install and Restart";
        case Button::later:
            return "Later";
        case Button::skip:
            return "Skip This Version";
        case Button::ok:
            return "OK";
    }
    // Reached only for a value outside the four enumerators, which gets an empty label.
    return {};
}

UpdateWindowModel UpdateWindowModel::offer(const AppcastItem& item, Installation::Kind kind,
                                           std::string_view currentVersion) {
    UpdateWindowModel model;
    model.title = "A new version of Parlo is available";
    const std::string versions =
        "Parlo " + versionOf(item) + " is available — you have " + std::string(currentVersion);
    // Only a user-owned installation gets Install and Restart, placed last. For other kinds the
    // list ends with Later.
    if (kind == Installation::Kind::userOwned) {
        model.message =
            versions + ". Install it now? Parlo restarts once the new version is in place.";
        model.buttons = {Button::skip, Button::later, Button::installAndRestart};
    } else {
        model.message =
            versions + ". This copy of Parlo came from your package manager: update it there.";
        model.buttons = {Button::skip, Button::later};
    }
    model.notes = item.description;
    // Only an address that is safe to open in a browser is offered.
    if (item.releaseNotesLink.starts_with("https://")) {
        model.notesLink = item.releaseNotesLink;
    }
    return model;
}

UpdateWindowModel UpdateWindowModel::downloading(const AppcastItem& item,
                                                 std::string_view currentVersion, double fraction) {
    // Always built as user-owned, so Install and Restart is listed, though every button is
    // disabled while the download runs.
    UpdateWindowModel model = offer(item, Installation::Kind::userOwned, currentVersion);
    // Only the message changes; the title, notes and link stay those of the offer.
    model.message = "Downloading Parlo " + versionOf(item) + "…";
    model.progress = fraction;
    model.buttonsEnabled = false;
    return model;
}

UpdateWindowModel UpdateWindowModel::installFailed(const AppcastItem& item,
                                                   std::string_view currentVersion,
                                                   std::string_view problem) {
    // Keeps the offer's message and enabled buttons, so the user can install again, wait or skip,
    // and adds the failure text.
    UpdateWindowModel model = offer(item, Installation::Kind::userOwned, currentVersion);
    model.problem = problem;
    return model;
}

UpdateWindowModel UpdateWindowModel::answer(const UpdateCheckResult& result,
                                            std::string_view currentVersion) {
    UpdateWindowModel model;
    // Every answer offers OK alone.
    model.buttons = {Button::ok};
    switch (result.outcome) {
        case UpdateCheckResult::Outcome::failed:
            model.title = "Parlo could not check for updates";
            model.problem = result.message;
            break;
        case UpdateCheckResult::Outcome::skipped:
            model.title = "You're up to date";
            // The skipped version is named from the result's item, not from currentVersion.
            model.message = "Parlo " + (result.item ? versionOf(*result.item) : std::string()) +
                            " is the newest version, and you chose to skip it. Parlo will tell "
                            "you when a newer one appears.";
            break;
        case UpdateCheckResult::Outcome::upToDate:
        // available shares the upToDate text, which names currentVersion.
        case UpdateCheckResult::Outcome::available:
            model.title = "You're up to date";
            model.message =
                "Parlo " + std::string(currentVersion) + " is the newest version available.";
            break;
    }
    return model;
}

}  // namespace parlo
