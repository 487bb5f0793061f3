#include "platform/linux/SoundSettingsLauncher.hpp"

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace parlo {
namespace {

constexpr std::string_view missingMessage =
    "No sound settings program found — install pavucontrol (or your desktop's sound settings: "
    "gnome-control-center, or KDE's systemsettings).";

// Starts `executable` with `argument` in a session of its own; an empty text, or why it failed.
std::string spawnDetached(const std::filesystem::path& executable, std::string_view name,
                          std::string_view argument) {
    std::string program(name);
    std::string extra(argument);
    std::vector<char*> argv{program.data()};
    if (!extra.empty()) {
        argv.push_back(extra.data());
    }
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    const int status =
        ::posix_spawn(&child, executable.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (status != 0) {
        return std::strerror(status);
    }
    // The settings stay open as long as the user likes; whenever they close, the exit status is
    // collected so that no finished process lingers as a zombie.
    std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
    return {};
}

}  // namespace

SoundSettingsLauncher SoundSettingsLauncher::fromEnvironment() {
    const char* path = std::getenv("PATH");
    return SoundSettingsLauncher(path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
}

std::optional<std::filesystem::path> SoundSettingsLauncher::find(std::string_view name) const {
    std::string_view rest = searchPath_;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        // An empty entry would mean the current folder, which is no place to pick programs from.
        if (folder.empty()) {
            continue;
        }
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

SoundSettingsLauncher::Outcome SoundSettingsLauncher::open() const {
    std::string failure;
    for (const Program& program : programs) {
        const std::optional<std::filesystem::path> executable = find(program.name);
        if (!executable) {
            continue;
        }
        const std::string error = spawnDetached(*executable, program.name, program.argument);
        if (error.empty()) {
            return {std::string(program.name), {}};
        }
        failure = "Could not start " + std::string(program.name) + ": " + error + ".";
    }
    return {{}, failure.empty() ? std::string(missingMessage) : failure};
}

}  // namespace parlo
