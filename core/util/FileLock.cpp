#include "core/util/FileLock.hpp"

#include <cerrno>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace parlo {
namespace {

// Whether the locked descriptor is still the file at `path`: a holder that removes the file on
// release may have deleted it (or a new one may have taken its place) while we waited.
bool stillAtPath(int fd, const std::filesystem::path& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

FileLock::FileLock(const std::filesystem::path& lockFile, Release release)
    : path_(lockFile), release_(release) {
    std::filesystem::create_directories(lockFile.parent_path());
    for (;;) {
        fd_.reset(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        if (!fd_) {
            throw std::system_error(errno, std::generic_category(),
                                    "cannot open " + lockFile.string());
        }
        while (::flock(fd_.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                throw std::system_error(errno, std::generic_category(),
                                        "cannot lock " + lockFile.string());
            }
        }
        if (stillAtPath(fd_.get(), lockFile)) {
            return;
        }
    }
}

FileLock::~FileLock() {
    release();
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        release_ = other.release_;
        fd_ = std::move(other.fd_);
    }
    return *this;
}

void FileLock::release() noexcept {
    if (fd_ && release_ == Release::removeFile) {
        ::unlink(path_.c_str());  // before the lock ends, so no locker can hold the removed file
    }
    fd_.reset();
}

}  // namespace parlo
