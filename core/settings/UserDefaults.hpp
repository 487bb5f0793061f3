#ifndef PARLO_CORE_SETTINGS_USERDEFAULTS_HPP
#define PARLO_CORE_SETTINGS_USERDEFAULTS_HPP

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/SettingsFile.hpp"
#include "core/settings/SettingsValue.hpp"
#include "core/util/Logger.hpp"

namespace parlo {

// The user's settings: typed values under string keys, kept in one JSON file that is rewritten
// atomically after every change. Safe to use from any thread, and from several processes at once:
// each change re-reads the file under a cross-process lock before writing it, and every read picks
// up changes another process made since.
//
// The typed reads never convert between types: a read whose key holds a value of another type
// answers as if the key were absent.
class UserDefaults {
  public:
    using ObserverId = std::uint64_t;
    // Called with the key after a value is set, removed, or changed by another process; on the
    // thread that made or noticed the change, never while the store is locked.
    using Observer = std::function<void(std::string_view key)>;

    UserDefaults(std::filesystem::path file, Logger& logger);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    std::optional<SettingsValue> object(std::string_view key) const;
    // A stored Boolean, else `defaultValue`. So a setting that defaults to on is off only when a
    // false Boolean is stored.
    bool boolean(std::string_view key, bool defaultValue = false) const;
    // A stored Int, else `defaultValue` (a Double, or a String "10", is not an Int).
    std::int64_t integer(std::string_view key, std::int64_t defaultValue = 0) const;
    // A stored Double or Int, else `defaultValue`.
    double number(std::string_view key, double defaultValue = 0.0) const;
    std::optional<std::string> string(std::string_view key) const;
    std::optional<SettingsValue::Data> data(std::string_view key) const;
    // A stored dictionary of strings; absent, another type, or any non-string entry reads as empty.
    std::map<std::string, std::string> dictionary(std::string_view key) const;

    // Throws std::invalid_argument, storing nothing, for values the file cannot hold faithfully
    // (text that is not UTF-8, a NaN or infinite number).
    void set(std::string_view key, SettingsValue value);
    void remove(std::string_view key);

    // Picks up what another process changed in the file since the last read, telling the
    // observers; reads do this too. For a file watcher to call when the file changes.
    void reload() const;

    ObserverId addObserver(Observer observer);
    void removeObserver(ObserverId id);

    const std::filesystem::path& file() const { return file_.path(); }
    // What was wrong with the file when a damaged one was moved aside, for the user to be told.
    std::optional<std::string> damagedFileNotice() const;

  private:
    using Values = SettingsValue::Dictionary;

    // Both return the keys whose values changed, for the observers.
    std::vector<std::string> refreshLocked(bool haveFileLock) const;
    std::vector<std::string> change(std::string_view key, std::optional<SettingsValue> value);
    void notify(const std::vector<std::string>& keys) const;

    SettingsFile file_;
    Logger& logger_;

    mutable std::mutex mutex_;
    mutable Values values_;
    mutable std::optional<FileStamp> loadedStamp_;

    mutable std::mutex observersMutex_;
    std::map<ObserverId, Observer> observers_;
    ObserverId nextObserverId_ = 1;
};

}  // namespace parlo

#endif
