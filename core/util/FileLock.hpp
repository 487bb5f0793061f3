#ifndef PARLO_CORE_UTIL_FILELOCK_HPP
#define PARLO_CORE_UTIL_FILELOCK_HPP

#include <filesystem>

#include "core/util/UniqueFd.hpp"

namespace parlo {

// An exclusive advisory lock (flock) on a lock file, held for the object's lifetime. It excludes
// other processes and other FileLock objects of this process alike. Creates the lock file (and
// its folder) when missing; throws std::system_error when it cannot.
class FileLock {
  public:
    explicit FileLock(const std::filesystem::path& lockFile);

  private:
    UniqueFd fd_;
};

}  // namespace parlo

#endif
