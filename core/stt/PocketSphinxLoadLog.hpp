#ifndef PARLO_CORE_STT_POCKETSPHINXLOADLOG_HPP
#define PARLO_CORE_STT_POCKETSPHINXLOADLOG_HPP

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace parlo {

// What PocketSphinx's messages tell about a model that failed to load. The library names each
// file as it starts reading it, and its first error is the failure: the file that error names,
// or else the last one named before it, is the damaged one. Without an error (a crash) it is the
// last file named.
class PocketSphinxLoadLog {
  public:
    PocketSphinxLoadLog(std::string_view log, const std::filesystem::path& folder);

    // The model file it was reading when it failed; nullopt when no line names one.
    const std::optional<std::filesystem::path>& file() const { return file_; }
    // The library's first error, without its source position; nullopt when it said none.
    const std::optional<std::string>& error() const { return error_; }

  private:
    void read(std::string_view line, const std::filesystem::path& folder);

    std::optional<std::filesystem::path> file_;
    std::optional<std::string> error_;
};

}  // namespace parlo

#endif
