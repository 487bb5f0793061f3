#ifndef PARLO_CORE_UTIL_ATOMICFILE_HPP
#define PARLO_CORE_UTIL_ATOMICFILE_HPP

#include <filesystem>
#include <string_view>

#include <sys/types.h>

namespace parlo {

// Replaces `path` with `contents` so that readers see either the old file or the whole new one:
// a temporary file beside it is written, flushed to disk and renamed over it. Missing parent
// folders are created (owner-only). Throws std::system_error naming the path on failure, and
// leaves no temporary file behind.
void writeFileAtomically(const std::filesystem::path& path, std::string_view contents,
                         mode_t mode = 0600);

}  // namespace parlo

#endif
