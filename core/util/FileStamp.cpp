/*
 * Reads a file's device, inode, size and modification time with stat; any stat failure, not only a
 * missing file, gives nullopt.
 */
#include "core/util/FileStamp.hpp"

#include <sys/stat.h>

namespace parlo {

std::optional<FileStamp> FileStamp::of(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    // Seconds and nanoseconds fold into one count: 2 s and 5 ns give 2000000005.
    return FileStamp{
        info.st_dev, info.st_ino, info.st_size,
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

}  // namespace parlo
