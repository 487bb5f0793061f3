#include "core/util/FileLock.hpp"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>

namespace parlo {

FileLock::FileLock(const std::filesystem::path& lockFile) {
    std::filesystem::create_directories(lockFile.parent_path());
    fd_.reset(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd_) {
        throw std::system_error(errno, std::generic_category(), "cannot open " + lockFile.string());
    }
    while (::flock(fd_.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(),
                                    "cannot lock " + lockFile.string());
        }
    }
}

}  // namespace parlo
