#include "core/whisper/MappedFile.hpp"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/util/UniqueFd.hpp"

namespace parlo {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void MappedFile::Unmap::operator()(std::byte* address) const {
    ::munmap(address, length);
}

MappedFile::MappedFile(const std::filesystem::path& path) : mapping_(nullptr, Unmap{0}) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        throw std::system_error(errno, std::generic_category(), "cannot open " + path.string());
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot stat " + path.string());
    }
    if (!S_ISREG(info.st_mode)) {
        throw std::system_error(EINVAL, std::generic_category(),
                                "not a regular file: " + path.string());
    }
    size_ = static_cast<std::size_t>(info.st_size);
    if (size_ == 0) {
        return;  // nothing to read; bytes() is an empty span
    }
    // Whole huge pages, so that the kernel can back all of it with them.
    const std::size_t length = (size_ + kHugePage - 1) / kHugePage * kHugePage;
    void* address =
        ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED) {
        throw std::system_error(errno, std::generic_category(),
                                "cannot make room for " + path.string());
    }
    mapping_ = std::unique_ptr<std::byte, Unmap>(static_cast<std::byte*>(address), Unmap{length});
    // A hint: without huge pages (disabled, or memory too fragmented) the bytes work the same.
    ::madvise(address, length, MADV_HUGEPAGE);
    std::size_t done = 0;
    while (done < size_) {
        const ssize_t count =
            ::pread(fd.get(), mapping_.get() + done, size_ - done, static_cast<off_t>(done));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            const int error = count < 0 ? errno : EIO;  // 0: the file shrank while being read
            throw std::system_error(error, std::generic_category(), "cannot read " + path.string());
        }
        done += static_cast<std::size_t>(count);
    }
    ::mprotect(address, length, PROT_READ);
}

}  // namespace parlo
