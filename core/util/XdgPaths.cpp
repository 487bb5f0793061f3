/*
 * Resolves the per-user configuration and data base folders and the system configuration folders
 * from the XDG environment variables, and derives the application's fixed file and folder paths
 * from the two per-user bases. An environment value counts only when it is non-empty and absolute.
 * A missing base falls back under the home folder, which comes from HOME or else the password
 * database. An exception is thrown when neither gives a home folder.
 */
#include "core/util/XdgPaths.hpp"

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace parlo {
namespace {

// The XDG rules say relative paths in these variables are invalid and must be ignored.
std::optional<std::filesystem::path> absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    std::filesystem::path path(value);
    if (!path.is_absolute()) {
        return std::nullopt;
    }
    return path;
}

std::filesystem::path homeFolder() {
    if (auto home = absoluteFromEnvironment("HOME")) {
        return *home;
    }
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r writes the entry's strings into this caller-owned buffer, so pw_dir points into
    // it and is copied into the returned path before the buffer is freed.
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    throw std::runtime_error(
        "cannot find the home folder: HOME is not set and the user has no entry");
}

}  // namespace

XdgPaths::XdgPaths(std::filesystem::path configHome, std::filesystem::path dataHome)
    : configHome_(std::move(configHome)), dataHome_(std::move(dataHome)) {}

XdgPaths XdgPaths::fromEnvironment() {
    auto config = absoluteFromEnvironment("XDG_CONFIG_HOME");
    auto data = absoluteFromEnvironment("XDG_DATA_HOME");
    // The home folder is looked up only when a variable is missing, so a user with both variables
    // set gets paths even with no HOME and no password entry.
    if (config && data) {
        return XdgPaths(std::move(*config), std::move(*data));
    }
    const auto home = homeFolder();
    return XdgPaths(config ? std::move(*config) : home / ".config",
                    data ? std::move(*data) : home / ".local" / "share");
}

std::vector<std::filesystem::path> XdgPaths::configDirsFromEnvironment() {
    std::vector<std::filesystem::path> dirs;
    const char* value = std::getenv("XDG_CONFIG_DIRS");
    // An unset variable reads as empty, the loop adds nothing, and the /etc/xdg default applies.
    std::string_view rest = value != nullptr ? value : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        // For the last entry find gives npos and substr(0, npos) takes the rest. An empty entry,
        // as in "a::b", is not absolute and is skipped, so "/x:rel:/y" yields /x and /y.
        const std::filesystem::path dir(rest.substr(0, colon));
        if (dir.is_absolute()) {
            dirs.push_back(dir);
        }
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    if (dirs.empty()) {
        dirs.emplace_back("/etc/xdg");
    }
    return dirs;
}

std::filesystem::path XdgPaths::settingsFile() const {
    return configHome_ / "Parlo" / "defaults.json";
}

std::filesystem::path XdgPaths::dataFolder() const {
    return dataHome_ / "Parlo";
}

std::filesystem::path XdgPaths::modelFolder() const {
    return dataHome_ / "org.parlo.Parlo" / "whisper-models";
}

}  // namespace parlo
