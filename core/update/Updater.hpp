#ifndef PARLO_CORE_UPDATE_UPDATER_HPP
#define PARLO_CORE_UPDATE_UPDATER_HPP

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/app/ApplicationControl.hpp"
#include "core/settings/UserDefaults.hpp"
#include "core/update/AppcastItem.hpp"
#include "core/update/Installation.hpp"
#include "core/update/UpdateCheckResult.hpp"
#include "core/update/UpdateSignature.hpp"
#include "core/update/UpdateTransfer.hpp"
#include "core/util/Clock.hpp"
#include "core/util/Logger.hpp"
#include "core/util/ProgressSink.hpp"

namespace parlo {

// Parlo's own updater: looks at the update feed, remembers a skipped version and when it last
// looked, and installs a newer release: download, check its length and signature, replace the
// user-owned installation, restart. The check and the installation block (network, disk) and are
// meant for a worker thread; one of them at a time.
class Updater {
  public:
    // Bool, off unless stored: whether Parlo looks for updates by itself once a day.
    static constexpr std::string_view automaticChecksKey = "automaticallyCheckForUpdates";
    // Double, seconds since 1970: the last completed look at the feed.
    static constexpr std::string_view lastCheckKey = "lastUpdateCheck";
    // String: the build version the user chose to skip.
    static constexpr std::string_view skippedVersionKey = "skippedUpdateVersion";

    struct Configuration {
        std::string feedURL;               // empty: this build does not update itself
        std::string publicKey;             // base64 Ed25519 public key of the publisher
        std::string buildVersion;          // this Parlo's, compared with the feed's versions
        std::filesystem::path executable;  // the running program, to find its installation
    };
    struct Services {
        UserDefaults& settings;
        const Clock& clock;
        ApplicationControl& application;
        Logger& logger;
        Installation::PackageOwnership ownedByPackage = &Installation::ownedByDebianPackage;
        UpdateTransfer transfer;
    };

    Updater(Configuration configuration, Services services);

    // A feed, a valid key and a readable version of this Parlo were built in.
    bool canCheckForUpdates() const { return canCheck_; }
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    // Automatic checks are on and the last check is a day or more ago (or never happened).
    bool isAutomaticCheckDue() const;

    // Reads the feed and compares. Never throws: a failure is an outcome with its message.
    UpdateCheckResult check();
    // From now on only a version newer than `item`'s is offered.
    void skip(const AppcastItem& item);
    // Downloads, verifies and installs `item`, then asks the application to restart. Throws
    // UpdateError (nothing installed) for an installation the user does not own, a failed
    // download, a wrong length or signature, or an archive that cannot be installed.
    void installAndRestart(const AppcastItem& item, const ProgressSink& progress);

  private:
    Installation installation() const;
    std::optional<UpdateVersion> skippedVersion() const;

    Configuration configuration_;
    Services services_;
    std::optional<UpdateSignature> signature_;
    std::optional<UpdateVersion> current_;
    bool canCheck_ = false;
};

}  // namespace parlo

#endif
