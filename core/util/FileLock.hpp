#ifndef PARLO_CORE_UTIL_FILELOCK_HPP
#define PARLO_CORE_UTIL_FILELOCK_HPP

#include <filesystem>

#include "core/util/UniqueFd.hpp"

namespace parlo {

// An exclusive advisory lock (flock) on a lock file, held for the object's lifetime. It excludes
// other processes and other FileLock objects of this process alike. Creates the lock file (and
// its folder) when missing; throws std::system_error when it cannot.
//
// With Release::removeFile the lock file is deleted when the lock ends, so nothing is left behind
// once the work it guards is over. That stays safe against lockers already waiting on the old file:
// it is deleted while still locked, and a locker only keeps a lock whose file still is the one at
// the path, opening it again otherwise.
class FileLock {
  public:
    enum class Release { keepFile, removeFile };

    explicit FileLock(const std::filesystem::path& lockFile, Release release = Release::keepFile);
    ~FileLock();
    FileLock(FileLock&&) noexcept = default;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    void release() noexcept;

    std::filesystem::path path_;
    Release release_;
    UniqueFd fd_;
};

}  // namespace parlo

#endif
