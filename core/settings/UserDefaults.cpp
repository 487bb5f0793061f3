/*
 * Keeps an in-memory copy of the settings in values_, tagged with the FileStamp of the file it
 * came from. Every read and reload() calls refreshLocked(), which re-reads only when the file's
 * stamp differs from loadedStamp_. Every change goes through change(): it takes mutex_ and then
 * the file lock, re-reads, edits, and rewrites the whole file. Each path collects the keys whose
 * values differ and passes them to notify() only after mutex_ is released, so an observer may call
 * back into the store. Observers have a mutex of their own.
 */
#include "core/settings/UserDefaults.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "core/settings/SettingsCodec.hpp"

namespace parlo {
namespace {

using Values = SettingsValue::Dictionary;

// Lists keys removed or altered first, in before's sorted order, and then keys added; e.g. before
// {a:1, b:2} and after {b:3, c:4} give [a, b, c].
std::vector<std::string> changedKeys(const Values& before, const Values& after) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : before) {
        const auto found = after.find(key);
        if (found == after.end() || !(found->second == value)) {
            keys.push_back(key);
        }
    }
    for (const auto& [key, value] : after) {
        if (!before.contains(key)) {
            keys.push_back(key);
        }
    }
    return keys;
}

}  // namespace

UserDefaults::UserDefaults(std::filesystem::path file, Logger& logger)
    : file_(std::move(file), logger), logger_(logger) {
    const std::lock_guard guard(mutex_);
    refreshLocked(false);
}

std::vector<std::string> UserDefaults::refreshLocked(bool haveFileLock) const {
    const auto stamp = file_.stamp();
    // Both nullopt also counts as equal: with no file and nothing loaded yet, nothing is read, and
    // values_ stays empty.
    if (stamp == loadedStamp_) {
        return {};
    }
    // Reading under the lock means a corrupt file is never confused with one being replaced.
    std::optional<FileLock> lock;
    if (!haveFileLock) {
        // A nullopt lock, already logged, does not stop the read.
        lock = file_.lock();
    }
    auto contents = file_.read();
    auto changed = changedKeys(values_, contents.values);
    values_ = std::move(contents.values);
    loadedStamp_ = contents.stamp;
    return changed;
}

std::optional<SettingsValue> UserDefaults::object(std::string_view key) const {
    std::optional<SettingsValue> result;
    std::vector<std::string> changed;
    {
        // The copy is made under the mutex because another thread may replace values_ once it is
        // released.
        const std::lock_guard guard(mutex_);
        changed = refreshLocked(false);
        if (const auto found = values_.find(key); found != values_.end()) {
            result = found->second;
        }
    }
    // Called after the guard's scope closes, so observers never run with mutex_ held.
    notify(changed);
    return result;
}

std::optional<std::string> UserDefaults::damagedFileNotice() const {
    const std::lock_guard guard(mutex_);
    return file_.movedAside();
}

void UserDefaults::reload() const {
    std::vector<std::string> changed;
    {
        const std::lock_guard guard(mutex_);
        changed = refreshLocked(false);
    }
    notify(changed);
}

bool UserDefaults::boolean(std::string_view key, bool defaultValue) const {
    const auto value = object(key);
    const bool* stored = value ? value->get<bool>() : nullptr;
    return stored != nullptr ? *stored : defaultValue;
}

std::int64_t UserDefaults::integer(std::string_view key, std::int64_t defaultValue) const {
    const auto value = object(key);
    const std::int64_t* stored = value ? value->get<std::int64_t>() : nullptr;
    return stored != nullptr ? *stored : defaultValue;
}

double UserDefaults::number(std::string_view key, double defaultValue) const {
    const auto value = object(key);
    if (!value) {
        return defaultValue;
    }
    if (const double* stored = value->get<double>()) {
        return *stored;
    }
    // An Int widens to a Double, e.g. Int 3 reads as 3.0; magnitudes above 2^53 can lose
    // precision.
    if (const std::int64_t* stored = value->get<std::int64_t>()) {
        return static_cast<double>(*stored);
    }
    return defaultValue;
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
    auto value = object(key);
    const std::string* stored = value ? value->get<std::string>() : nullptr;
    return stored != nullptr ? std::optional<std::string>(*stored) : std::nullopt;
}

std::optional<SettingsValue::Data> UserDefaults::data(std::string_view key) const {
    auto value = object(key);
    const SettingsValue::Data* stored = value ? value->get<SettingsValue::Data>() : nullptr;
    return stored != nullptr ? std::optional<SettingsValue::Data>(*stored) : std::nullopt;
}

std::map<std::string, std::string> UserDefaults::dictionary(std::string_view key) const {
    const auto value = object(key);
    const Values* stored = value ? value->get<Values>() : nullptr;
    if (stored == nullptr) {
        return {};
    }
    std::map<std::string, std::string> strings;
    for (const auto& [entryKey, entry] : *stored) {
        const std::string* text = entry.get<std::string>();
        // A single non-string entry empties the whole result, e.g. {a:"x", b:1} reads as {}.
        if (text == nullptr) {
            return {};
        }
        strings.emplace(entryKey, *text);
    }
    return strings;
}

void UserDefaults::set(std::string_view key, SettingsValue value) {
    // Validation runs before any lock is taken, so a rejected value touches neither memory nor the
    // file.
    SettingsCodec::validate(key, value);
    notify(change(key, std::move(value)));
}

void UserDefaults::remove(std::string_view key) {
    notify(change(key, std::nullopt));
}

std::vector<std::string> UserDefaults::change(std::string_view key,
                                              std::optional<SettingsValue> value) {
    const std::lock_guard guard(mutex_);
    // Re-read under the lock so that what another process wrote is kept, not overwritten.
    const auto lock = file_.lock();
    // true because the file lock is already held here.
    auto changed = refreshLocked(true);
    const auto found = values_.find(key);
    // Setting an equal value, or removing an absent key, writes nothing and reports only what the
    // refresh found.
    const bool unchanged =
        value ? (found != values_.end() && found->second == *value) : found == values_.end();
    if (unchanged) {
        return changed;
    }
    if (value) {
        values_.insert_or_assign(std::string(key), std::move(*value));
    } else {
        // Only reached when found is valid, since a removal of an absent key counts as unchanged
        // above.
        values_.erase(found);
    }
    // The key may already be listed if the refresh found another process had changed it.
    if (std::find(changed.begin(), changed.end(), key) == changed.end()) {
        changed.emplace_back(key);
    }
    try {
        // Recording the stamp of our own write stops the next read from re-reading it.
        loadedStamp_ = file_.write(values_);
    } catch (const std::system_error& error) {
        // The change stays in memory for this run; the next successful write saves it too.
        logger_.log(std::string("Settings could not be saved: ") + error.what());
    }
    return changed;
}

UserDefaults::ObserverId UserDefaults::addObserver(Observer observer) {
    const std::lock_guard guard(observersMutex_);
    // Ids start at 1 and only grow, so a removed id is never handed out again.
    const ObserverId id = nextObserverId_++;
    observers_.emplace(id, std::move(observer));
    return id;
}

void UserDefaults::removeObserver(ObserverId id) {
    const std::lock_guard guard(observersMutex_);
    observers_.erase(id);
}

void UserDefaults::notify(const std::vector<std::string>& keys) const {
    if (keys.empty()) {
        return;
    }
    // Observers are copied so they run without observersMutex_, letting one add or remove
    // observers; an observer removed during this batch may still be called for it.
    std::vector<Observer> observers;
    {
        const std::lock_guard guard(observersMutex_);
        for (const auto& [id, observer] : observers_) {
            observers.push_back(observer);
        }
    }
    // For each key in turn, every observer is called in id order.
    for (const auto& key : keys) {
        for (const auto& observer : observers) {
            observer(key);
        }
    }
}

}  // namespace parlo
