/*
 * Reads and writes the settings file, and moves a damaged one aside. read() takes a FileStamp
 * first, so a missing file gives empty contents with no stamp. It then reads at most maxBytes and
 * decodes the text. A file that is too large or does not decode is renamed by moveAside(), which
 * keeps the message in problem_ for movedAside(). write() replaces the file atomically and returns
 * the new stamp, so the caller can tell its own write apart from a later one; read() and write()
 * expect the caller to hold lock().
 */
#include "core/settings/SettingsFile.hpp"

#include <array>
#include <ctime>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "core/settings/SettingsCodec.hpp"
#include "core/util/AtomicFile.hpp"
#include "core/util/ReadFile.hpp"

namespace parlo {

SettingsFile::SettingsFile(std::filesystem::path path, Logger& logger)
    : path_(std::move(path)), logger_(logger) {}

std::optional<FileLock> SettingsFile::lock() const {
    try {
        // The lock is a separate file beside the settings file, its path with ".lock" appended, so
        // it stays in place while the settings file itself is replaced by a rename.
        return std::optional<FileLock>(std::in_place,
                                       std::filesystem::path(path_.string() + ".lock"));
    } catch (const std::exception& error) {
        logger_.log(std::string("Settings lock unavailable: ") + error.what());
        // Callers go on without the cross-process lock rather than fail.
        return std::nullopt;
    }
}

SettingsFile::Contents SettingsFile::read() const {
    const auto stamp = FileStamp::of(path_);
    if (!stamp) {
        return {};
    }
    std::string text;
    try {
        text = readRegularFile(path_, maxBytes);
    } catch (const std::length_error& error) {
        moveAside(error.what());
        return {};
    } catch (const std::exception& error) {
        // Not a file to read (a pipe, a device) or not readable: nothing to move aside.
        logger_.log(std::string("Settings file could not be read: ") + error.what());
        // The stamp is still returned, so the caller records this version and does not try again
        // until the file changes.
        return {{}, stamp};
    }
    try {
        return {SettingsCodec::decode(text), stamp};
    } catch (const std::invalid_argument& error) {
        moveAside(error.what());
        // No stamp: that matches a missing file, so once the file has been moved aside, later
        // stamp checks find nothing new.
        return {};
    }
}

std::optional<FileStamp> SettingsFile::write(const SettingsValue::Dictionary& values) const {
    // 0600 gives only the owner read and write access.
    writeFileAtomically(path_, SettingsCodec::encode(values), 0600);
    return stamp();
}

void SettingsFile::moveAside(const std::string& reason) const {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::array<char, 32> suffix{};
    // The suffix is UTC time in compact ISO form: 9 characters of ".corrupt-" plus 16 of time is
    // 25, so 32 bytes hold it with its terminator.
    std::strftime(suffix.data(), suffix.size(), ".corrupt-%Y%m%dT%H%M%SZ", &utc);
    const std::string base = path_.string() + suffix.data();
    std::filesystem::path aside(base);
    // A name already taken, as by two failures in one second, gets "-2", "-3" and so on until a
    // free one is found.
    for (int attempt = 2; std::filesystem::exists(aside); ++attempt) {
        aside = base + "-" + std::to_string(attempt);
    }
    std::error_code error;
    std::filesystem::rename(path_, aside, error);
    if (error) {
        logger_.log("Settings file " + path_.string() + " does not parse (" + reason +
                    ") and could not be moved aside: " + error.message() +
                    "; using empty settings");
        return;
    }
    problem_ = "Settings file " + path_.string() + " does not parse (" + reason + "); kept it as " +
               aside.string() + " and started with empty settings";
    logger_.log(*problem_);
}

}  // namespace parlo
