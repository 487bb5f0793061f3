#ifndef PARLO_CORE_SETTINGS_SETTINGSFILE_HPP
#define PARLO_CORE_SETTINGS_SETTINGSFILE_HPP

#include <filesystem>
#include <optional>
#include <string>

#include "core/settings/SettingsValue.hpp"
#include "core/util/FileLock.hpp"
#include "core/util/FileStamp.hpp"
#include "core/util/Logger.hpp"

namespace parlo {

// The settings file on disk and the lock that serialises every process that writes it.
class SettingsFile {
  public:
    struct Contents {
        SettingsValue::Dictionary values;
        std::optional<FileStamp> stamp;  // of the file that was read; nullopt when there was none
    };

    // A settings file is small; anything larger is not one.
    static constexpr std::size_t maxBytes = 16 * 1024 * 1024;

    SettingsFile(std::filesystem::path path, Logger& logger);

    const std::filesystem::path& path() const { return path_; }
    std::optional<FileStamp> stamp() const { return FileStamp::of(path_); }

    // Takes the cross-process lock; nullopt (logged) when the lock file cannot be made.
    std::optional<FileLock> lock() const;

    // Call with the lock held. A missing file reads as empty. A file that does not parse is moved
    // aside (never deleted) and reads as empty; both that and an unreadable file are logged.
    Contents read() const;

    // The line logged when a damaged file was moved aside, for a front end to show as well.
    const std::optional<std::string>& movedAside() const { return problem_; }

    // Call with the lock held. Throws std::system_error when the file cannot be written.
    std::optional<FileStamp> write(const SettingsValue::Dictionary& values) const;

  private:
    void moveAside(const std::string& reason) const;

    std::filesystem::path path_;
    Logger& logger_;
    mutable std::optional<std::string> problem_;
};

}  // namespace parlo

#endif
