/*
 * Decides whether the running executable's prefix belongs to the user. locate resolves the
 * executable and takes the folder above its bin folder as the prefix. It marks the installation
 * userOwned only when the prefix and its parent pass the ownership and write check and the package
 * callback says no. ownedByDebianPackage is such a callback, run as a child process.
 */
#include "core/update/Installation.hpp"

#include <array>
#include <cerrno>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace parlo {
namespace {

// True only for a directory owned by the effective user that access() reports writable; stat
// follows symbolic links.
bool ownedAndWritable(const std::filesystem::path& folder) {
    struct stat status {};
    return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid() && ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace

Installation Installation::locate(const std::filesystem::path& executable,
                                  const PackageOwnership& ownedByPackage) {
    std::error_code error;
    // canonical resolves symbolic links, so the prefix is taken from the real executable's
    // location; a path that cannot be resolved leaves the prefix empty.
    const std::filesystem::path real = std::filesystem::canonical(executable, error);
    if (error || real.parent_path().filename() != "bin") {
        return {};
    }
    Installation installation{.kind = Kind::packageManaged,
                              .prefix = real.parent_path().parent_path()};
    if (ownedAndWritable(installation.prefix) &&
        ownedAndWritable(installation.prefix.parent_path()) && !ownedByPackage(real)) {
        installation.kind = Kind::userOwned;
    }
    return installation;
}

bool Installation::ownedByDebianPackage(const std::filesystem::path& file) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // All three standard streams go to /dev/null, so dpkg-query prints nothing into Parlo's
    // output.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "dpkg-query";
    std::string option = "-S";
    std::string path = file.string();
    std::array<char*, 4> arguments{program.data(), option.data(), path.data(), nullptr};
    pid_t child = 0;
    const int started =
        ::posix_spawnp(&child, program.c_str(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return false;  // no dpkg: nothing here is a Debian package's
    }
    int status = 0;
    pid_t waited = -1;
    do {
        waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // Owned only on a normal exit with status 0; a signal or a failed wait counts as not owned.
    return waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace parlo
