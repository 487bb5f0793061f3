#ifndef PARLO_CORE_UTIL_FILESTAMP_HPP
#define PARLO_CORE_UTIL_FILESTAMP_HPP

#include <cstdint>
#include <filesystem>
#include <optional>

#include <sys/types.h>

namespace parlo {

// Enough of a file's identity to tell that it was replaced or rewritten since it was last read.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNanoseconds = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;

    // nullopt when there is no such file.
    static std::optional<FileStamp> of(const std::filesystem::path& path);
};

}  // namespace parlo

#endif
