/*
 * Installs an update by unpacking it into a hidden temporary folder beside PREFIX. It then finds
 * the tree holding bin/parlo, gives it PREFIX's mode and swaps it with PREFIX. StagingFolder owns
 * the temporary folder and removes it with all its contents when install returns or throws, so
 * after a swap it removes the old tree too. install checks PREFIX before anything is created.
 */
#include "core/update/UpdateInstaller.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

#include "core/update/UpdateArchive.hpp"
#include "core/update/UpdateError.hpp"

namespace parlo {
namespace {

// A folder beside the installation, removed with whatever it holds when the install ends.
class StagingFolder {
  public:
    explicit StagingFolder(const std::filesystem::path& prefix) {
        // mkdtemp fills the six Xs with a unique suffix and creates the folder. For /opt/parlo the
        // pattern is /opt/.parlo.update-XXXXXX.
        std::string pattern =
            (prefix.parent_path() / ("." + prefix.filename().string() + ".update-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw UpdateError("Parlo could not prepare the update beside its installation in " +
                              prefix.parent_path().string() + ".");
        }
        path_ = pattern;
    }
    // Errors are ignored because a destructor must not throw.
    ~StagingFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

bool holdsExecutable(const std::filesystem::path& root) {
    struct stat status {};
    const std::filesystem::path executable = root / "bin" / "parlo";
    // lstat, not stat, so a bin/parlo that is a symbolic link does not count; the owner's execute
    // bit must be set.
    return ::lstat(executable.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           (status.st_mode & S_IXUSR) != 0;
}

// The unpacked tree's top: the folder itself, or its single top folder.
std::filesystem::path installationRoot(const std::filesystem::path& unpacked) {
    if (holdsExecutable(unpacked)) {
        return unpacked;
    }
    std::error_code error;
    std::filesystem::directory_iterator entries(unpacked, error);
    std::filesystem::path only;
    // An unreadable folder iterates as empty and ends in the error below. A second entry, a file
    // or a link to a folder clears the candidate, so only a sole real folder is accepted.
    for (const auto& entry : error ? std::filesystem::directory_iterator() : entries) {
        if (!only.empty() || !entry.is_directory() || entry.is_symlink()) {
            only.clear();
            break;
        }
        only = entry.path();
    }
    if (only.empty() || !holdsExecutable(only)) {
        throw UpdateError("The update archive cannot be installed: it holds no bin/parlo.");
    }
    return only;
}

void swapInto(const std::filesystem::path& fresh, const std::filesystem::path& prefix,
              const std::filesystem::path& aside) {
    // The exchange swaps both names in one step, so the old tree lands at the staging path that
    // fresh named.
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, prefix.c_str(), RENAME_EXCHANGE) == 0) {
        return;
    }
    // Only these two codes fall back to two renames; any other failure throws with PREFIX
    // untouched.
    if (errno != EINVAL && errno != ENOSYS) {
        throw UpdateError("Parlo could not replace its installation (" +
                          std::generic_category().message(errno) + ").");
    }
    // The file system cannot exchange: two renames, the first undone if the second fails.
    if (std::rename(prefix.c_str(), aside.c_str()) != 0) {
        throw UpdateError("Parlo could not replace its installation (" +
                          std::generic_category().message(errno) + ").");
    }
    if (std::rename(fresh.c_str(), prefix.c_str()) != 0) {
        // errno is saved first because the undo rename may overwrite it.
        const int cause = errno;
        std::rename(aside.c_str(), prefix.c_str());
        throw UpdateError("Parlo could not replace its installation (" +
                          std::generic_category().message(cause) + ").");
    }
}

}  // namespace

void UpdateInstaller::install(std::span<const std::uint8_t> archive,
                              const std::filesystem::path& prefix) {
    struct stat prefixStatus {};
    if (::stat(prefix.c_str(), &prefixStatus) != 0 || !S_ISDIR(prefixStatus.st_mode)) {
        throw UpdateError("Parlo's installation folder " + prefix.string() + " is missing.");
    }
    const StagingFolder staging(prefix);
    const std::filesystem::path unpacked = staging.path() / "new";
    std::error_code error;
    std::filesystem::create_directory(unpacked, error);
    if (error) {
        throw UpdateError("Parlo could not prepare the update (" + error.message() + ").");
    }
    UpdateArchive::extract(archive, unpacked);
    const std::filesystem::path root = installationRoot(unpacked);
    // The new tree takes the place of PREFIX, so it takes its permissions too.
    if (::chmod(root.c_str(), prefixStatus.st_mode & 07777) != 0) {
        throw UpdateError("Parlo could not prepare the update (" +
                          std::generic_category().message(errno) + ").");
    }
    swapInto(root, prefix, staging.path() / "old");
    // The old tree now lies in the staging folder, which goes with it.
}

}  // namespace parlo
