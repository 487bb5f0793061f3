/*
 * Tests that UpdateWindowModel turns an appcast item, an installation kind and the running
 * version's text into a window's message, notes, notes link, buttons, progress and problem. The
 * tests cover four factories: offer for an update that was found, downloading and installFailed
 * while an install runs, and answer for a check the user asked for. Every case reuses the item
 * from release(), so messages can be compared word for word.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/view/UpdateWindowModel.hpp"

namespace parlo {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Button = UpdateWindowModel::Button;

// One fixed release whose version parses from "6" and displays as "0.6". The parse result is
// dereferenced, so this relies on "6" parsing.
AppcastItem release() {
    return {.version = *UpdateVersion::parse("6"),
            .shortVersion = "0.6",
            .title = "Parlo 0.6",
            .description = "<p>Faster.</p>",
            .releaseNotesLink = "https://parlo.invalid/notes",
            .archiveURL = "https://parlo.invalid/parlo.tar.gz",
            .archiveLength = 10,
            .edSignature = "c2ln"};
}

TEST(UpdateWindowModel, AnOfferHasTheNotesAndTheChoicesItsInstallationAllows) {
    // A user-owned installation gets all three buttons and no progress. The message shows the
    // short version followed by the parsed version in parentheses, as in "0.6 (6)".
    const auto own = UpdateWindowModel::offer(release(), Installation::Kind::userOwned, "0.5 (5)");
    EXPECT_EQ(own.message,
              "Parlo 0.6 (6) is available — you have 0.5 (5). Install it now? Parlo restarts "
              "once the new version is in place.");
    EXPECT_EQ(own.notes, "<p>Faster.</p>");
    EXPECT_EQ(own.notesLink, "https://parlo.invalid/notes");
    EXPECT_THAT(own.buttons, ElementsAre(Button::skip, Button::later, Button::installAndRestart));
    EXPECT_FALSE(own.progress.has_value());

    // A package-managed installation drops installAndRestart and points the user to the package
    // manager instead.
    const auto managed =
        UpdateWindowModel::offer(release(), Installation::Kind::packageManaged, "0.5 (5)");
    EXPECT_THAT(managed.message, HasSubstr("came from your package manager: update it there"));
    EXPECT_THAT(managed.buttons, ElementsAre(Button::skip, Button::later));

    AppcastItem plainLink = release();
    // A notes link with a non-web scheme comes back from offer as an empty notesLink. The empty
    // current version is acceptable here because only the link is checked.
    plainLink.releaseNotesLink = "javascript:alert(1)";
    EXPECT_EQ(UpdateWindowModel::offer(plainLink, Installation::Kind::userOwned, "").notesLink, "");
}

TEST(UpdateWindowModel, DownloadingDisablesTheChoicesAndAFailureSaysWhy) {
    // The progress fraction is passed through unchanged, and every button is disabled until the
    // download ends.
    const auto busy = UpdateWindowModel::downloading(release(), "0.5 (5)", 0.25);
    EXPECT_EQ(busy.progress, 0.25);
    EXPECT_FALSE(busy.buttonsEnabled);
    // After a failure the buttons are enabled again, including installAndRestart, and the given
    // text appears as the problem.
    const auto failed = UpdateWindowModel::installFailed(release(), "0.5 (5)", "Cut off.");
    EXPECT_EQ(failed.problem, "Cut off.");
    EXPECT_TRUE(failed.buttonsEnabled);
    EXPECT_THAT(failed.buttons,
                ElementsAre(Button::skip, Button::later, Button::installAndRestart));
}

TEST(UpdateWindowModel, AnAskedForCheckAlwaysAnswers) {
    // A default-constructed result is answered as "nothing newer", naming the running version.
    UpdateCheckResult result;
    EXPECT_EQ(UpdateWindowModel::answer(result, "0.5 (5)").message,
              "Parlo 0.5 (5) is the newest version available.");
    result.outcome = UpdateCheckResult::Outcome::skipped;
    result.item = release();
    EXPECT_THAT(UpdateWindowModel::answer(result, "0.5 (5)").message,
                HasSubstr("Parlo 0.6 (6) is the newest version, and you chose to skip it"));
    // A failed check copies its message into problem and offers only ok.
    result.outcome = UpdateCheckResult::Outcome::failed;
    result.message = "The update feed could not be read: no document element at byte 0.";
    const auto failed = UpdateWindowModel::answer(result, "0.5 (5)");
    EXPECT_EQ(failed.problem, result.message);
    EXPECT_THAT(failed.buttons, ElementsAre(Button::ok));
}

}  // namespace
}  // namespace parlo
