/*
 * Opens a file read-only, checks that it is a regular file and maps its whole length privately, so
 * that bytes() views it until the object is destroyed. The Unmap deleter carries the length that
 * munmap needs, because the unique_ptr holds only the address. releasePages lets a caller give
 * back whole pages inside that mapping while the rest stays mapped.
 */
#include "core/whisper/MappedFile.hpp"

#include <cerrno>
#include <cstdint>
#include <system_error>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/util/UniqueFd.hpp"

namespace parlo {

void MappedFile::Unmap::operator()(std::byte* address) const {
    ::munmap(address, length);
}

// The mapping starts null, and unique_ptr never calls its deleter on null, so an empty file or a
// throw before mmap leaves nothing to unmap.
MappedFile::MappedFile(const std::filesystem::path& path) : mapping_(nullptr, Unmap{0}) {
    // The descriptor closes when the constructor returns; a POSIX mapping stays valid after its
    // descriptor is closed.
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
    // mmap refuses a length of zero, so an empty file keeps the null mapping.
    if (size_ == 0) {
        return;  // nothing to map; bytes() is an empty span
    }
    void* address = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (address == MAP_FAILED) {
        throw std::system_error(errno, std::generic_category(), "cannot map " + path.string());
    }
    mapping_ = std::unique_ptr<std::byte, Unmap>(static_cast<std::byte*>(address), Unmap{size_});
}

void MappedFile::releasePages(std::span<const std::byte> range) const {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(range.data());
    // The range is rounded inward so that bytes just outside it keep their pages: with 4096-byte
    // pages, start 5000 and size 10000 give first 8192 and end 12288, which is one page.
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + range.size()) / page * page;
    const auto mapped = reinterpret_cast<std::uintptr_t>(mapping_.get());
    // The range must lie inside this mapping and cover at least one whole page.
    if (range.empty() || first >= end || start < mapped || start + range.size() > mapped + size_) {
        return;
    }
    // A private read-only mapping that was never written: dropped pages come back from the file.
    // Only a hint: a failure leaves the pages where they are.
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

}  // namespace parlo
