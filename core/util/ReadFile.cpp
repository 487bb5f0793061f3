/*
 * Reads files through a descriptor in 64 KiB chunks, retrying reads interrupted by signals and
 * throwing once the collected bytes pass a limit. readWholeFile uses the largest string size as
 * that limit. readRegularFile first uses fstat on the opened descriptor to check that it is a
 * regular file within the limit.
 */
#include "core/util/ReadFile.hpp"

#include <array>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/util/UniqueFd.hpp"

namespace parlo {
namespace {

// Reads `file` to its end; past `maxBytes` throws std::length_error.
std::string readAll(const UniqueFd& file, const std::filesystem::path& path, std::size_t maxBytes) {
    std::string contents;
    std::array<char, 65536> chunk{};
    for (;;) {
        const ssize_t count = ::read(file.get(), chunk.data(), chunk.size());
        if (count == 0) {
            return contents;
        }
        if (count < 0) {
            // A signal interrupted the read before any data arrived; read again.
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "cannot read " + path.string());
        }
        contents.append(chunk.data(), static_cast<std::size_t>(count));
        // Checked after appending, so up to one chunk beyond maxBytes is read before this throws.
        if (contents.size() > maxBytes) {
            throw std::length_error(path.string() + " is larger than " + std::to_string(maxBytes) +
                                    " bytes");
        }
    }
}

}  // namespace

std::string readWholeFile(const std::filesystem::path& path) {
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        throw std::system_error(errno, std::generic_category(), "cannot open " + path.string());
    }
    return readAll(file, path, std::string().max_size());
}

std::string readRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // Non-blocking, so that opening a pipe with no writer does not wait.
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file) {
        throw std::system_error(errno, std::generic_category(), "cannot open " + path.string());
    }
    struct stat info {};
    // fstat on the open descriptor, not stat on the path, so the checks apply to the very file
    // that is read even if the path is replaced meanwhile.
    if (::fstat(file.get(), &info) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot read " + path.string());
    }
    if (!S_ISREG(info.st_mode)) {
        throw std::invalid_argument(path.string() + " is not a regular file");
    }
    // Example: with maxBytes 100, a 150-byte file fails here before any read; the cast keeps the
    // comparison unsigned.
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        throw std::length_error(path.string() + " is larger than " + std::to_string(maxBytes) +
                                " bytes");
    }
    return readAll(file, path, maxBytes);  // the file may grow while it is read
}

}  // namespace parlo
