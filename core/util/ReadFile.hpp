#ifndef PARLO_CORE_UTIL_READFILE_HPP
#define PARLO_CORE_UTIL_READFILE_HPP

#include <filesystem>
#include <string>

namespace parlo {

// The whole file as bytes. Throws std::system_error naming the path when it cannot be read.
std::string readWholeFile(const std::filesystem::path& path);

}  // namespace parlo

#endif
