// The updater against a publisher's site served on loopback, installing into a user-owned
// prefix in a temporary home.

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/settings/UserDefaults.hpp"
#include "core/update/UpdateError.hpp"
#include "core/update/UpdateTransfer.hpp"
#include "core/update/Updater.hpp"
#include "core/util/CapturingLogger.hpp"
#include "core/util/FakeClock.hpp"
#include "core/util/ReadFile.hpp"
#include "tests/core/update/AppcastText.hpp"
#include "tests/core/update/Tarball.hpp"
#include "tests/core/update/TreeSnapshot.hpp"
#include "tests/core/update/UpdateFeedServer.hpp"
#include "tests/core/update/UpdateKeyPair.hpp"
#include "tests/support/ApplicationControlSpy.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using ::testing::HasSubstr;
using Outcome = UpdateCheckResult::Outcome;

// Each test gets a temporary home with version 5 installed at parlo/, and a loopback feed server
// serving a tarball of version 6. It also gets a fresh signing key, settings stored under the
// home, a fake clock and a spy that counts restarts.
class UpdaterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(prefix / "bin");
        std::ofstream(prefix / "bin" / "parlo") << "parlo 5";
        std::filesystem::permissions(prefix / "bin" / "parlo", std::filesystem::perms(0755));
        std::ofstream(prefix / "README") << "old";
        // The archive stays the same for the whole test; announce signs these same bytes for each
        // release.
        server.setArchive(archive);
    }

    // Wires the updater to the fixture's key and services. The package-ownership callback reads
    // packageOwned when it is called, so a test may set it before checking.
    std::unique_ptr<Updater> makeUpdater(std::string feedURL) {
        return std::make_unique<Updater>(
            Updater::Configuration{.feedURL = std::move(feedURL),
                                   .publicKey = keys.publicKey(),
                                   .buildVersion = "5",
                                   .executable = prefix / "bin" / "parlo"},
            Updater::Services{.settings = settings,
                              .clock = clock,
                              .application = application,
                              .logger = logger,
                              .ownedByPackage = [this](const auto&) { return packageOwned; },
                              .transfer = {}});
    }
    std::unique_ptr<Updater> makeUpdater() { return makeUpdater(server.url("/appcast.xml")); }

    // A feed announcing these versions, each with the served archive, its length and signature.
    void announce(const std::vector<std::string>& versions) {
        std::vector<test::FeedRelease> releases;
        for (const std::string& version : versions) {
            // The short version is "0." plus the version, and every release points at the same
            // archive, so only the version differs between items.
            releases.push_back({version, "0." + version, server.url("/parlo.tar.gz"),
                                archive.size(), keys.sign(archive)});
        }
        server.setFeed(test::appcastText(releases));
    }

    AppcastItem availableItem(Updater& updater) {
        const UpdateCheckResult result = updater.check();
        EXPECT_EQ(result.outcome, Outcome::available) << result.message;
        // Throws, so a test stops here instead of dereferencing an empty item.
        if (!result.item) {
            throw std::runtime_error("no update offered: " + result.message);
        }
        return *result.item;
    }

    test::TempDir home;
    std::filesystem::path prefix = home / "parlo";
    CapturingLogger logger;
    UserDefaults settings{home / "config" / "defaults.json", logger};
    // Starts fifty years past the clock's epoch; afterwards only advance moves it.
    FakeClock clock{Clock::TimePoint{std::chrono::hours(24 * 365 * 50)}};
    test::ApplicationControlSpy application;
    test::UpdateKeyPair keys;
    test::UpdateFeedServer server;
    // Returned by the ownership callback; true makes the installation count as package-managed.
    bool packageOwned = false;
    // Version 6 of the tree: a new executable and README to replace the version 5 files made in
    // SetUp.
    std::string archive = test::makeTarball(
        {{"bin/parlo", "parlo 6", test::TarEntry::Type::file, 0755}, {"README", "new"}});
};

TEST_F(UpdaterTest, OffersOnlyAVersionNewerThanThisOne) {
    const auto updater = makeUpdater();
    ASSERT_TRUE(updater->canCheckForUpdates());
    struct Case {
        std::vector<std::string> feed;
        Outcome outcome;
    };
    // The installed build is 5: 6 is newer, 5 and 4 are not, and an empty feed offers nothing.
    for (const Case& c :
         {Case{{"6"}, Outcome::available}, Case{{"5"}, Outcome::upToDate},
          Case{{"4"}, Outcome::upToDate}, Case{{"4", "5.0.1", "5"}, Outcome::available},
          Case{{}, Outcome::upToDate}}) {
        announce(c.feed);
        const UpdateCheckResult result = updater->check();
        EXPECT_EQ(result.outcome, c.outcome) << ::testing::PrintToString(c.feed);
        if (c.outcome == Outcome::available) {
            // The expected item is at index 1 % size. For the one-item feed that is 6; for {4,
            // 5.0.1, 5} it is 5.0.1, the only version above 5.
            EXPECT_EQ(result.item->version, *UpdateVersion::parse(c.feed[1 % c.feed.size()]));
            EXPECT_EQ(result.installation.kind, Installation::Kind::userOwned);
            // Compared with the canonical prefix, so the reported prefix must be the resolved
            // path.
            EXPECT_EQ(result.installation.prefix, std::filesystem::canonical(prefix));
        }
    }
}

TEST_F(UpdaterTest, AGoodUpdateReplacesTheUserOwnedInstallationAndRestarts) {
    announce({"6"});
    const auto updater = makeUpdater();
    const AppcastItem item = availableItem(*updater);
    std::vector<double> progress;
    // Records every progress fraction reported during download and install.
    updater->installAndRestart(item, [&](double fraction) { progress.push_back(fraction); });

    EXPECT_EQ(readWholeFile(prefix / "bin" / "parlo"), "parlo 6");
    EXPECT_EQ(readWholeFile(prefix / "README"), "new");
    EXPECT_EQ(application.restarts(), 1);
    ASSERT_FALSE(progress.empty());
    // Fractions must never go backwards and must end at exactly 1.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    // No download or staging folder is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(home.path())) {
        // Any entry starting with a dot counts as a leftover here; only visible names may remain.
        EXPECT_THAT(entry.path().filename().string(), ::testing::Not(::testing::StartsWith(".")));
    }
    EXPECT_TRUE(logger.contains("Parlo: updated to 6; restarting"));
}

TEST_F(UpdaterTest, AnUpdateThatFailsAnyCheckIsRefusedWithAReasonAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(AppcastItem&)> spoil;
        const char* reason;
    };
    // Each case spoils one field of an otherwise good item, so the reason names the check that
    // refused it. The lengths are off by one either way, so the length check must be exact. Plain
    // HTTP is allowed only for this computer, as the UpdateTransfer test below shows.
    const std::vector<Case> cases = {
        {"bad signature", [&](AppcastItem& item) { item.edSignature = keys.sign("other bytes"); },
         "signature does not match"},
        {"foreign key",
         [&](AppcastItem& item) { item.edSignature = test::UpdateKeyPair().sign(archive); },
         "signature does not match"},
        {"announced longer", [](AppcastItem& item) { item.archiveLength += 1; },
         "does not have the length"},
        {"announced shorter", [](AppcastItem& item) { item.archiveLength -= 1; },
         "does not have the length"},
        {"missing archive",
         [&](AppcastItem& item) { item.archiveURL = server.url("/gone.tar.gz"); },
         "HTTP status 404"},
        {"plain http elsewhere",
         [](AppcastItem& item) { item.archiveURL = "http://parlo.invalid/parlo.tar.gz"; },
         "only over https"},
    };
    announce({"6"});
    const auto updater = makeUpdater();
    const AppcastItem item = availableItem(*updater);
    // Taken after the check, since a check may write settings under the home; the comparison
    // covers only the install attempts.
    const auto before = test::treeSnapshot(home.path());
    for (const Case& c : cases) {
        // Copies the good item, so each case starts unspoiled.
        AppcastItem spoiled = item;
        c.spoil(spoiled);
        try {
            updater->installAndRestart(spoiled, {});
            ADD_FAILURE() << c.name << " was installed";
        } catch (const UpdateError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.reason)) << c.name;
        }
        EXPECT_EQ(test::treeSnapshot(home.path()), before) << c.name;
    }
    // A download cut off halfway.
    server.cutArchiveHalfway();
    // The unspoiled item is now served at half length while the full length is announced, and it
    // must fail as cut off.
    EXPECT_THAT([&] { updater->installAndRestart(item, {}); },
                ::testing::ThrowsMessage<UpdateError>(HasSubstr("cut off")));
    EXPECT_EQ(test::treeSnapshot(home.path()), before);
    // None of the refused installs restarted the application.
    EXPECT_EQ(application.restarts(), 0);
}

TEST_F(UpdaterTest, AFeedThatDoesNotParseOrCannotBeReachedIsAFailedCheckWithItsReason) {
    // Failed checks must write nothing, not even the settings file under the home.
    const auto before = test::treeSnapshot(home.path());
    struct Case {
        std::string feedURL;
        std::string feed;
        const char* reason;
    };
    // Two bodies that are not feeds, a path the server does not serve, and plain HTTP to a host
    // that is not loopback.
    for (const Case& c : {Case{server.url("/appcast.xml"), "<rss><channel>", "could not be read"},
                          Case{server.url("/appcast.xml"), "{\"json\": true}", "could not be read"},
                          Case{server.url("/missing.xml"), "", "HTTP status 404"},
                          Case{"http://parlo.invalid/appcast.xml", "", "only over https"}}) {
        server.setFeed(c.feed);
        const UpdateCheckResult result = makeUpdater(c.feedURL)->check();
        EXPECT_EQ(result.outcome, Outcome::failed) << c.reason;
        EXPECT_THAT(result.message, HasSubstr(c.reason));
    }
    EXPECT_EQ(test::treeSnapshot(home.path()), before);
    EXPECT_FALSE(settings.object(Updater::lastCheckKey).has_value());  // no check completed
}

TEST_F(UpdaterTest, ASkippedVersionStaysSkippedUntilANewerOneAppears) {
    announce({"6"});
    const auto updater = makeUpdater();
    // skip persists the version in the shared settings, so a second updater made from the same
    // settings also sees it.
    updater->skip(availableItem(*updater));
    EXPECT_EQ(updater->check().outcome, Outcome::skipped);
    EXPECT_EQ(makeUpdater()->check().outcome, Outcome::skipped);  // also after a restart

    // The newest item is now 7, above the skipped 6, so it is offered.
    announce({"6", "7"});
    const UpdateCheckResult result = updater->check();
    EXPECT_EQ(result.outcome, Outcome::available);
    EXPECT_EQ(result.item->version.text(), "7");
}

TEST_F(UpdaterTest, APackageManagedInstallationIsNeverTouched) {
    packageOwned = true;
    announce({"6"});
    const auto updater = makeUpdater();
    const UpdateCheckResult result = updater->check();
    // The check still offers the update; only installing it is refused.
    ASSERT_EQ(result.outcome, Outcome::available);
    EXPECT_EQ(result.installation.kind, Installation::Kind::packageManaged);
    const auto before = test::treeSnapshot(home.path());
    EXPECT_THAT([&] { updater->installAndRestart(*result.item, {}); },
                ::testing::ThrowsMessage<UpdateError>(HasSubstr("package manager")));
    EXPECT_EQ(test::treeSnapshot(home.path()), before);
    EXPECT_EQ(application.restarts(), 0);
}

TEST_F(UpdaterTest, ChecksByItselfOnceADayWhenTurnedOn) {
    announce({"5"});
    const auto updater = makeUpdater();
    EXPECT_FALSE(updater->isAutomaticCheckDue());  // off unless the user turned it on
    updater->setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(updater->automaticallyChecksForUpdates());
    EXPECT_TRUE(updater->isAutomaticCheckDue());  // never checked
    // A completed check stores its time, so the next check is due one full day later: not after 23
    // hours, but after 24.
    ASSERT_EQ(updater->check().outcome, Outcome::upToDate);
    EXPECT_FALSE(updater->isAutomaticCheckDue());
    clock.advance(std::chrono::hours(23));
    EXPECT_FALSE(updater->isAutomaticCheckDue());
    clock.advance(std::chrono::hours(1));
    EXPECT_TRUE(updater->isAutomaticCheckDue());
}

TEST_F(UpdaterTest, WithoutAFeedOrAValidKeyThereIsNothingToCheck) {
    EXPECT_FALSE(makeUpdater("")->canCheckForUpdates());
    // Built without an ownership callback; a public key the test expects to be unusable makes
    // checking impossible.
    const Updater badKey({.feedURL = server.url("/appcast.xml"),
                          .publicKey = "bm90IGEga2V5",
                          .buildVersion = "5",
                          .executable = prefix / "bin" / "parlo"},
                         {.settings = settings,
                          .clock = clock,
                          .application = application,
                          .logger = logger,
                          .transfer = {}});
    EXPECT_FALSE(badKey.canCheckForUpdates());
    // Even with automatic checks turned on in settings, an updater that cannot check is never due.
    settings.set(Updater::automaticChecksKey, true);
    EXPECT_FALSE(badKey.isAutomaticCheckDue());
}

// Plain HTTP is accepted only for loopback hosts, given as an IPv4 address, a name or an IPv6
// address. Other schemes, other hosts and text that is not a URL throw.
TEST(UpdateTransfer, PlainHttpOnlyForThisComputer) {
    for (const char* allowed : {"https://parlo.invalid/appcast.xml", "http://127.0.0.1:8000/a",
                                "http://localhost/a", "http://[::1]:9/a"}) {
        EXPECT_NO_THROW(UpdateTransfer::requireAllowedURL(allowed)) << allowed;
    }
    for (const char* refused : {"http://parlo.invalid/appcast.xml", "http://10.0.0.1/a",
                                "ftp://parlo.invalid/a", "file:///etc/passwd", "not a url"}) {
        EXPECT_THROW(UpdateTransfer::requireAllowedURL(refused), UpdateError) << refused;
    }
}

}  // namespace
}  // namespace parlo
