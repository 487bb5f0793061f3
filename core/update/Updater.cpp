/*
 * Decides once, in the constructor, whether updates can run, from the built-in feed, key and
 * version. check() fetches and parses the feed, records in the settings when it looked, and
 * compares the newest item with the running version and any skipped one. installAndRestart()
 * refuses installations the user does not own, downloads into a hidden temporary file beside the
 * installation, checks length and signature on the bytes in memory, installs those same bytes and
 * asks the application to restart.
 */
#include "core/update/Updater.hpp"

#include <chrono>
#include <cstdlib>
#include <span>
#include <system_error>

#include <unistd.h>

#include "core/update/AppcastParser.hpp"
#include "core/update/UpdateError.hpp"
#include "core/update/UpdateInstaller.hpp"
#include "core/util/ReadFile.hpp"
#include "core/util/UniqueFd.hpp"

namespace parlo {
namespace {

// The interval is compared in seconds: after a check at 1000 s, the next automatic check is due
// from 87400 s.
constexpr std::chrono::hours checkInterval{24};
// Larger than any Parlo release; a feed announcing more is not believed.
constexpr std::uint64_t largestArchive = std::uint64_t{1} << 30;

double secondsSinceEpoch(Clock::TimePoint time) {
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

// The downloaded archive: a file beside the installation, removed when the install ends.
class DownloadFile {
  public:
    // mkstemp fills in the XXXXXX and creates a uniquely named file, for prefix /opt/parlo
    // something like /opt/.parlo.download-XXXXXX. The descriptor closes when `file` leaves the
    // constructor; only the path is kept for the transfer to write to.
    explicit DownloadFile(const std::filesystem::path& prefix) {
        std::string pattern =
            (prefix.parent_path() / ("." + prefix.filename().string() + ".download-XXXXXX"))
                .string();
        const UniqueFd file(::mkstemp(pattern.data()));
        if (!file) {
            throw UpdateError("Parlo could not store the update in " +
                              prefix.parent_path().string() + ".");
        }
        path_ = pattern;
    }
    // Runs when installAndRestart is left by return or by exception, so no partial download stays
    // beside the installation; a failed removal is ignored.
    ~DownloadFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace

// signature_ and current_ read configuration_, not the moved-from parameter, which works because
// those members are declared after configuration_.
Updater::Updater(Configuration configuration, Services services)
    : configuration_(std::move(configuration)),
      services_(std::move(services)),
      signature_(UpdateSignature::fromPublicKey(configuration_.publicKey)),
      current_(UpdateVersion::parse(configuration_.buildVersion)) {
    canCheck_ = !configuration_.feedURL.empty() && signature_.has_value() && current_.has_value();
    // Logged only when a feed is built in, so a build without one stays quiet.
    if (!configuration_.feedURL.empty() && !canCheck_) {
        services_.logger.log(
            "Parlo: updates are off: the built-in update key or version is not valid");
    }
}

bool Updater::automaticallyChecksForUpdates() const {
    return services_.settings.boolean(automaticChecksKey, false);
}

void Updater::setAutomaticallyChecksForUpdates(bool on) {
    services_.settings.set(automaticChecksKey, on);
}

bool Updater::isAutomaticCheckDue() const {
    if (!canCheck_ || !automaticallyChecksForUpdates()) {
        return false;
    }
    // With last = 1000 and now = 87400, now - last is 86400, which reaches the interval, so a
    // check is due; a stored 0 means no check ever completed.
    const double now = secondsSinceEpoch(services_.clock.now());
    const double last = services_.settings.number(lastCheckKey, 0.0);
    const double interval = std::chrono::duration<double>(checkInterval).count();
    // A last check in the future means the clock was set back; check rather than wait for it.
    return last <= 0.0 || now - last >= interval || last > now;
}

Installation Updater::installation() const {
    return Installation::locate(configuration_.executable, services_.ownedByPackage);
}

std::optional<UpdateVersion> Updater::skippedVersion() const {
    const auto text = services_.settings.string(skippedVersionKey);
    return text ? UpdateVersion::parse(*text) : std::nullopt;
}

UpdateCheckResult Updater::check() {
    UpdateCheckResult result;
    if (!canCheck_) {
        result.outcome = UpdateCheckResult::Outcome::failed;
        result.message = "Updates come from your package manager.";
        return result;
    }
    try {
        const std::string feed = services_.transfer.fetchFeed(configuration_.feedURL);
        const auto newest = AppcastParser::newest(AppcastParser::parse(feed));
        // Stored only after the fetch and parse returned, so a failed check keeps the old time and
        // the next automatic check stays due. It is also stored when nothing newer is found.
        services_.settings.set(lastCheckKey, secondsSinceEpoch(services_.clock.now()));
        if (!newest || newest->version <= *current_) {
            result.outcome = UpdateCheckResult::Outcome::upToDate;
            return result;
        }
        const auto skipped = skippedVersion();
        // A newest version at or below the skipped one is reported as skipped, with item and
        // installation filled in just as for available.
        result.outcome = skipped && newest->version <= *skipped
                             ? UpdateCheckResult::Outcome::skipped
                             : UpdateCheckResult::Outcome::available;
        result.item = newest;
        result.installation = installation();
    } catch (const UpdateError& error) {
        services_.logger.log(std::string("Parlo: update check failed: ") + error.what());
        result.outcome = UpdateCheckResult::Outcome::failed;
        result.message = error.what();
    } catch (const std::exception& error) {
        services_.logger.log(std::string("Parlo: update check failed: ") + error.what());
        result.outcome = UpdateCheckResult::Outcome::failed;
        result.message = "Parlo could not check for updates.";
    }
    return result;
}

void Updater::skip(const AppcastItem& item) {
    services_.settings.set(skippedVersionKey, item.version.text());
}

void Updater::installAndRestart(const AppcastItem& item, const ProgressSink& progress) {
    const Installation place = installation();
    if (place.kind != Installation::Kind::userOwned) {
        throw UpdateError(
            "This copy of Parlo is managed by your package manager; install the "
            "new version from there.");
    }
    // Both are refused before anything is downloaded; the cap stops a feed from making Parlo fetch
    // and hold more than 1 GiB.
    if (!signature_ || item.archiveLength > largestArchive) {
        throw UpdateError("The update cannot be verified; it was not installed.");
    }
    const DownloadFile download(place.prefix);
    services_.transfer.download(item.archiveURL, download.path(), item.archiveLength, progress);
    std::string bytes;
    try {
        bytes = readRegularFile(download.path(), static_cast<std::size_t>(item.archiveLength));
    } catch (const std::exception& error) {
        throw UpdateError(std::string("Parlo could not read the downloaded update (") +
                          error.what() + ").");
    }
    if (bytes.size() != item.archiveLength) {
        throw UpdateError("The downloaded update does not have the length the feed announced (" +
                          std::to_string(item.archiveLength) + " bytes); it was not installed.");
    }
    // The signature is checked on these in-memory bytes and the same bytes are installed, so what
    // is installed is exactly what was verified, not a second read of the file.
    const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             bytes.size());
    if (!signature_->verifies(view, item.edSignature)) {
        throw UpdateError(
            "The update's signature does not match Parlo's publisher key; it was "
            "not installed.");
    }
    UpdateInstaller::install(view, place.prefix);
    services_.logger.log("Parlo: updated to " + item.version.text() + "; restarting");
    services_.application.restart();
}

}  // namespace parlo
