#ifndef PARLO_CORE_WHISPER_FILEDIGEST_HPP
#define PARLO_CORE_WHISPER_FILEDIGEST_HPP

#include <filesystem>
#include <string>

namespace parlo {

// The SHA-256 of a whole file as 64 lower-case hex digits. Throws std::system_error when the file
// cannot be read.
std::string sha256OfFile(const std::filesystem::path& path);

}  // namespace parlo

#endif
