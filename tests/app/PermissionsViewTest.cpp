// The permissions screen on real widgets, reading the session's sound server, X display and a
// speech model folder.

#include <QApplication>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/permissions/PermissionsView.hpp"
#include "core/settings/UserDefaults.hpp"
#include "core/stt/SystemSTTEngine.hpp"
#include "core/util/CapturingLogger.hpp"
#include "platform/linux/DesktopPermissionChecks.hpp"
#include "platform/linux/X11Display.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/Eventually.hpp"
#include "tests/support/QtEvents.hpp"
#include "tests/support/Screenshots.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Variant = PermissionsView::Variant;
using Button = PermissionsScreen::Button;

class PermissionsViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skips both outside the test session and when no QApplication exists, so the widgets
        // below are only built where a display and sound server are there to read.
        if (!test::inTestSession() || QApplication::instance() == nullptr) {
            GTEST_SKIP() << "needs the X display and sound server of scripts/test-session";
        }
        // The settings file lives in the temporary folder, so the model paths each case writes
        // never reach a real user's defaults.
        settings = std::make_unique<UserDefaults>(dir / "Parlo/defaults.json", logger);
    }

    void TearDown() override {
        // Setting `release` first lets any microphone check still spinning in the thread pool
        // return; without it `waitForDone` would block forever on the slow check of the polling
        // test.
        release = true;
        // Waits for every read started in the pool, so none is still running once the fixture's
        // members are destroyed.
        QThreadPool::globalInstance()->waitForDone();
    }

    // A model folder with the files the engine looks for (their content is not read here).
    fs::path installedModel() {
        const fs::path folder = dir / "model";
        fs::create_directories(folder / "en-us");
        // Two files sit at the top of the folder and one inside `en-us`, which
        // `create_directories` above has made; repeated calls just rewrite the same files.
        for (const fs::path file : {"en-us/mdef", "en-us.lm.bin", "cmudict-en-us.dict"}) {
            std::ofstream(folder / file) << "x";
        }
        return folder;
    }

    // `searchPath` goes to the `SoundSettingsLauncher`; the sound-settings test passes a folder
    // that at first does not exist and later holds a `pavucontrol` script.
    std::unique_ptr<PermissionsView> makeView(PermissionChecks checks, Variant variant,
                                              const std::string& searchPath = "") {
        auto view = std::make_unique<PermissionsView>(std::move(checks),
                                                      SoundSettingsLauncher(searchPath), variant);
        // A fixed size gives the screenshots saved below the same dimensions on every run.
        view->resize(560, 560);
        return view;
    }

    // Counts finished reads rather than waiting on a flag, so a caller can wait past a known read:
    // with `before` at 1, `reads` of 2 waits for the next one.
    static bool waitForRead(PermissionsView& view, int reads = 1) {
        return test::processEventsUntil([&] { return view.readsFinished() >= reads; });
    }

    static QString word(PermissionsView& view, Permission permission) {
        return view.row(permission).statusWord().text();
    }

    test::TempDir dir;
    CapturingLogger logger;
    std::unique_ptr<UserDefaults> settings;
    std::atomic<bool> release = false;
};

TEST_F(PermissionsViewTest, EachRowReadsTheDesktop) {
    // A socket path in the temporary folder where nothing listens, so the microphone check finds
    // no server and the row is expected to read "Unavailable".
    const std::string deadServer = "unix:" + (dir / "no-server").string();
    struct Case {
        std::string soundServer;  // empty: the session's, which has the source "mic"
        bool modelPresent;
        std::optional<std::string> display;
        QString microphone;
        QString speech;
        QString accessibility;
        Variant variant;
        std::string screenshot;
    };
    // Each case pairs a sound server, a model folder and a display with the three words expected;
    // by these expectations, neither `std::nullopt` nor ":9876" gives a display that grants
    // accessibility.
    const Case cases[] = {
        {"", true, X11Display::nameFromEnvironment(), "Granted", "Granted", "Granted",
         Variant::settings, "permissions-settings"},
        {deadServer, false, std::nullopt, "Unavailable", "Unavailable", "Unavailable",
         Variant::onboarding, "permissions-onboarding-missing"},
        {"", false, ":9876", "Granted", "Unavailable", "Unavailable", Variant::settings,
         "permissions-settings-missing"},
        {deadServer, true, X11Display::nameFromEnvironment(), "Unavailable", "Granted", "Granted",
         Variant::onboarding, "permissions-onboarding"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenshot);
        // The model path is written before the view is built, so the speech check of this case
        // reads either the installed folder or a path that does not exist.
        settings->set(std::string(SystemSTTEngine::modelPathKey),
                      c.modelPresent ? installedModel().string() : (dir / "nowhere").string());
        const auto view =
            makeView(DesktopPermissionChecks::make(*settings, c.display, c.soundServer), c.variant);
        view->show();
        // At least one read must finish before the words are compared, or they could still show
        // their initial text.
        ASSERT_TRUE(waitForRead(*view));
        EXPECT_EQ(word(*view, Permission::microphone), c.microphone);
        EXPECT_EQ(word(*view, Permission::speechRecognition), c.speech);
        EXPECT_EQ(word(*view, Permission::accessibility), c.accessibility);
        EXPECT_EQ(view->row(Permission::speechRecognition).title().text(), "Speech model");
        // Only the microphone row has a button; nothing here is requested from anyone.
        EXPECT_NE(view->row(Permission::microphone).button(Button::openSoundSettings), nullptr);
        // Grabbed after the read, so the picture shows the case's final statuses.
        test::saveScreenshot(view->grab(), c.screenshot);
    }
}

// Here the checks are lambdas; the microphone check blocks until `release` is set, which stands
// for a slow sound server.
TEST_F(PermissionsViewTest, ReadsRunOffTheGuiThreadEverySecondWhileShownAndOnRefresh) {
    std::atomic<PermissionStatus> microphone = PermissionStatus::unavailable;
    std::atomic<int> reads = 0;
    const auto view = makeView({.microphone =
                                    [&] {
                                        // Counts reads as they start, not as they finish, so the
                                        // test can see the first read under way while it is still
                                        // blocked.
                                        ++reads;
                                        while (!release) {  // a sound server that takes its time
                                            std::this_thread::sleep_for(1ms);
                                        }
                                        return microphone.load();
                                    },
                                .speechRecognition = [] { return PermissionStatus::granted; },
                                .accessibility = [] { return PermissionStatus::granted; }},
                               Variant::settings);
    view->show();
    // The first read has started but cannot finish until `release` is set below.
    ASSERT_TRUE(test::processEventsUntil([&] { return reads == 1; }));
    test::processEventsFor(300ms);  // the event loop runs meanwhile
    // While the read is blocked, the row keeps its checking word and the GUI thread keeps
    // processing events.
    EXPECT_EQ(word(*view, Permission::microphone), "Checking…");
    EXPECT_EQ(reads, 1);  // no second read starts while one is under way
    // Unblocks the running read; it returns the stored "unavailable" status.
    release = true;
    ASSERT_TRUE(waitForRead(*view));
    EXPECT_EQ(word(*view, Permission::microphone), "Unavailable");

    // No refresh is clicked here, so the row can only turn "Granted" through the view's own
    // repeated reads while it is shown.
    microphone = PermissionStatus::granted;  // a microphone is plugged in
    EXPECT_TRUE(
        test::processEventsUntil([&] { return word(*view, Permission::microphone) == "Granted"; }));
    EXPECT_TRUE(view->isPolling());

    // Once hidden the view stops polling, so the "Denied" status below can only come from the
    // refresh button's read.
    view->hide();
    EXPECT_FALSE(view->isPolling());
    microphone = PermissionStatus::denied;
    // Taking the count before the click makes the wait target the read the click starts, not one
    // that has already finished.
    const int before = view->readsFinished();
    view->refreshButton().click();
    ASSERT_TRUE(waitForRead(*view, before + 1));
    EXPECT_EQ(word(*view, Permission::microphone), "Denied");
}

TEST_F(PermissionsViewTest, OpenSoundSettingsStartsAProgramOrSaysWhatToInstall) {
    const PermissionChecks granted{.microphone = [] { return PermissionStatus::granted; },
                                   .speechRecognition = [] { return PermissionStatus::granted; },
                                   .accessibility = [] { return PermissionStatus::granted; }};
    const fs::path bin = dir / "bin";
    // The search folder does not exist yet, so no sound-settings program can be found.
    const auto empty = makeView(granted, Variant::settings, bin.string());
    empty->show();
    ASSERT_TRUE(waitForRead(*empty));
    PermissionRow& row = empty->row(Permission::microphone);
    EXPECT_EQ(row.button(Button::openSoundSettings)->text(), "Open Sound Settings");
    EXPECT_FALSE(row.message().isVisible());
    // With no program found, the click shows the row's message asking the user to install one.
    row.button(Button::openSoundSettings)->click();
    EXPECT_TRUE(row.message().isVisible());
    EXPECT_TRUE(row.message().text().contains("install pavucontrol"));
    test::saveScreenshot(empty->grab(), "permissions-no-sound-settings");

    fs::create_directories(bin);
    const fs::path started = dir / "started";
    // A script that only creates the `started` file; the path is single-quoted for the shell.
    std::ofstream(bin / "pavucontrol") << "#!/bin/sh\ntouch '" << started.string() << "'\n";
    // Sets the mode to owner read, write and execute; the script could not be run without the
    // execute bit.
    fs::permissions(bin / "pavucontrol", fs::perms::owner_all);
    row.button(Button::openSoundSettings)->click();
    // A program was found this time, so the message goes away.
    EXPECT_FALSE(row.message().isVisible());
    // Polled rather than checked once, because the started script creates the file on its own
    // schedule.
    EXPECT_TRUE(test::eventually([&] { return fs::exists(started); }));
}

}  // namespace
}  // namespace parlo
