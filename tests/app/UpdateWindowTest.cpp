// The update window on the real widgets, and the application's updater driving it against a
// publisher's site on loopback.

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <fstream>

#include <gtest/gtest.h>

#include "app/update/UpdateWindow.hpp"
#include "app/update/UpdaterController.hpp"
#include "core/settings/UserDefaults.hpp"
#include "core/util/CapturingLogger.hpp"
#include "core/util/FakeClock.hpp"
#include "core/util/ReadFile.hpp"
#include "tests/app/QtApplicationEnvironment.hpp"
#include "tests/core/update/AppcastText.hpp"
#include "tests/core/update/Tarball.hpp"
#include "tests/core/update/UpdateFeedServer.hpp"
#include "tests/core/update/UpdateKeyPair.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/ApplicationControlSpy.hpp"
#include "tests/support/QtEvents.hpp"
#include "tests/support/Screenshots.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using Button = UpdateWindowModel::Button;

// The release offered in the window tests: version 6 shown as 0.6, with HTML notes for the text
// browser; these tests only present it, so nothing is fetched from its addresses or checked
// against its signature.
AppcastItem release() {
    return {.version = *UpdateVersion::parse("6"),
            .shortVersion = "0.6",
            .title = "Parlo 0.6",
            .description =
                "<h3>What's new</h3><ul><li>Dictation starts faster after a "
                "restart.</li><li>The History tab searches as you type.</li><li>Fixes "
                "typing into terminal emulators.</li></ul>",
            .releaseNotesLink = "https://parlo.invalid/releases/0.6",
            .archiveURL = "https://parlo.invalid/parlo-0.6.tar.gz",
            .archiveLength = 10,
            .edSignature = "c2ln"};
}

// Only visible buttons count, so a button the window hides reads as null; the package-managed test
// relies on that.
QPushButton* buttonNamed(const QWidget& window, const QString& text) {
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->isVisible() && button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

// True when any visible label contains the text, so messages can be matched by a part.
bool showsText(const QWidget& window, const QString& text) {
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->isVisible() && label->text().contains(text)) {
            return true;
        }
    }
    return false;
}

class UpdateWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::inTestSession() || QApplication::instance() == nullptr) {
            GTEST_SKIP() << "needs the X display of scripts/test-session";
        }
    }
    // Flushes pending layout requests so the grab shows the window laid out for its latest
    // present().
    void save(QWidget& window, std::string_view name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        test::saveScreenshot(window.grab(), name);
    }
};

TEST_F(UpdateWindowTest, ShowsTheOfferWithItsNotesAndReportsTheChoice) {
    std::vector<Button> chosen;
    UpdateWindow window([&](Button button) { chosen.push_back(button); });
    // An offer for a user-owned installation, with "0.5 (5)" as the running version.
    window.present(UpdateWindowModel::offer(release(), Installation::Kind::userOwned, "0.5 (5)"));
    ASSERT_TRUE(test::processEventsUntil([&] { return window.isVisible(); }));
    EXPECT_EQ(window.windowTitle(), "Software Update");
    EXPECT_TRUE(window.findChild<QTextBrowser*>()->toPlainText().contains("searches as you type"));
    save(window, "update-window");

    // Each button is clicked in turn and the callback must report the matching Button value.
    for (const auto& [text, button] :
         {std::pair{"Skip This Version", Button::skip}, std::pair{"Later", Button::later},
          std::pair{"Install and Restart", Button::installAndRestart}}) {
        QPushButton* push = buttonNamed(window, QString::fromUtf8(text));
        ASSERT_NE(push, nullptr) << text;
        push->click();
        EXPECT_EQ(chosen.back(), button);
    }

    // While downloading, install is disabled and a fraction of 0.4 appears as a bar value of 400.
    window.present(UpdateWindowModel::downloading(release(), "0.5 (5)", 0.4));
    EXPECT_FALSE(buttonNamed(window, "Install and Restart")->isEnabled());
    EXPECT_EQ(window.findChild<QProgressBar*>()->value(), 400);
    save(window, "update-window-downloading");

    window.present(UpdateWindowModel::installFailed(
        release(), "0.5 (5)",
        "The update's signature does not match Parlo's publisher key; it was not installed."));
    save(window, "update-window-failed");
    chosen.clear();
    // Closing the window through its title bar reports Later.
    window.close();  // the title bar's close button
    EXPECT_EQ(chosen, std::vector<Button>{Button::later});
}

TEST_F(UpdateWindowTest, APackageManagedCopyIsToldWhereTheNewVersionComesFrom) {
    // For a package-managed copy the window offers no install, keeps skipping, and says where the
    // update comes from.
    UpdateWindow window([](Button) {});
    window.present(
        UpdateWindowModel::offer(release(), Installation::Kind::packageManaged, "0.5 (5)"));
    ASSERT_TRUE(test::processEventsUntil([&] { return window.isVisible(); }));
    EXPECT_EQ(buttonNamed(window, "Install and Restart"), nullptr);
    EXPECT_NE(buttonNamed(window, "Skip This Version"), nullptr);
    EXPECT_TRUE(showsText(window, "came from your package manager: update it there"));
    save(window, "update-window-package-manager");
}

// The whole path as the user takes it: Check for Updates…, the offer, Install and Restart.
TEST_F(UpdateWindowTest, TheControllerAnswersThenOffersInstallsAndRestarts) {
    // A user-owned installation in a temporary home: bin/parlo holds "parlo 5" with mode 0755, and
    // the loopback server serves a tarball whose bin/parlo holds "parlo 6", signed with the test
    // key pair. The first feed lists version 5, the build's own, so nothing is newer.
    test::TempDir home;
    const std::filesystem::path prefix = home / "parlo";
    std::filesystem::create_directories(prefix / "bin");
    std::ofstream(prefix / "bin" / "parlo") << "parlo 5";
    std::filesystem::permissions(prefix / "bin" / "parlo", std::filesystem::perms(0755));
    test::UpdateFeedServer server;
    test::UpdateKeyPair keys;
    const std::string archive =
        test::makeTarball({{"bin/parlo", "parlo 6", test::TarEntry::Type::file, 0755}});
    server.setArchive(archive);
    server.setFeed(test::appcastText(
        {{"5", "0.5", server.url("/parlo.tar.gz"), archive.size(), keys.sign(archive)}}));
    CapturingLogger logger;
    UserDefaults settings(home / "defaults.json", logger);
    FakeClock clock;
    test::ApplicationControlSpy application;
    // The updater reads the loopback feed with the test public key; the clock is fake, the spy
    // records restarts instead of restarting, and ownedByPackage answers false so the copy counts
    // as user-owned and install is offered.
    UpdaterController controller(
        std::make_unique<Updater>(
            Updater::Configuration{.feedURL = server.url("/appcast.xml"),
                                   .publicKey = keys.publicKey(),
                                   .buildVersion = "5",
                                   .executable = prefix / "bin" / "parlo"},
            Updater::Services{.settings = settings,
                              .clock = clock,
                              .application = application,
                              .logger = logger,
                              .ownedByPackage = [](const auto&) { return false; },
                              .transfer = {}}),
        "0.5 (5)");
    ASSERT_TRUE(controller.canCheckForUpdates());
    UpdateWindow& window = controller.window();

    // Nothing newer: an asked-for check answers, an automatic one stays silent.
    controller.checkForUpdates();
    ASSERT_TRUE(test::processEventsUntil([&] { return buttonNamed(window, "OK") != nullptr; }));
    EXPECT_TRUE(showsText(window, "Parlo 0.5 (5) is the newest version available."));
    buttonNamed(window, "OK")->click();
    EXPECT_FALSE(window.isVisible());

    // The feed now lists version 6 with the same archive and signature, so the next check offers
    // it.
    server.setFeed(test::appcastText(
        {{"6", "0.6", server.url("/parlo.tar.gz"), archive.size(), keys.sign(archive)}}));
    controller.checkForUpdates();
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return buttonNamed(window, "Install and Restart") != nullptr; }));
    buttonNamed(window, "Install and Restart")->click();
    // Installing replaces the executable's contents with the archive's and asks for exactly one
    // restart through the spy.
    ASSERT_TRUE(test::processEventsUntil([&] { return application.restarts() == 1; }));
    EXPECT_EQ(readWholeFile(prefix / "bin" / "parlo"), "parlo 6");
    EXPECT_TRUE(test::processEventsUntil([&] { return !window.isVisible(); }));
}

}  // namespace
}  // namespace parlo
