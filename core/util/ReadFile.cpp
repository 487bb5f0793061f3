#include "core/util/ReadFile.hpp"

#include <array>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "core/util/UniqueFd.hpp"

namespace parlo {

std::string readWholeFile(const std::filesystem::path& path) {
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        throw std::system_error(errno, std::generic_category(), "cannot open " + path.string());
    }
    std::string contents;
    std::array<char, 65536> chunk{};
    for (;;) {
        const ssize_t count = ::read(file.get(), chunk.data(), chunk.size());
        if (count == 0) {
            return contents;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "cannot read " + path.string());
        }
        contents.append(chunk.data(), static_cast<std::size_t>(count));
    }
}

}  // namespace parlo
