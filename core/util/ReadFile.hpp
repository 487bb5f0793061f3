#ifndef PARLO_CORE_UTIL_READFILE_HPP
#define PARLO_CORE_UTIL_READFILE_HPP

#include <filesystem>
#include <string>

namespace parlo {

// The whole file as bytes. Throws std::system_error naming the path when it cannot be read.
std::string readWholeFile(const std::filesystem::path& path);

// The whole of a regular file of at most `maxBytes`, without ever waiting on or reading without
// end from something else at that path (a pipe, a device). Throws std::invalid_argument when it
// is not a regular file, std::length_error when it is larger, std::system_error naming the path
// when it cannot be read.
std::string readRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace parlo

#endif
