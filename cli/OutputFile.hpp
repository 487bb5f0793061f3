#ifndef PARLO_CLI_OUTPUTFILE_HPP
#define PARLO_CLI_OUTPUTFILE_HPP

#include <filesystem>
#include <stdexcept>
#include <string_view>

#include <sys/types.h>

namespace parlo {

// Where `parlo transcribe -o OUT` puts the text, checked before any work so that a transcription
// is never lost to a destination that cannot take it, and the input is never overwritten.
//
// A regular file is replaced atomically and keeps its permissions; a link is followed, so the
// link stays and its file gets the text; anything else that exists (a device, a pipe) is written
// through; a new file gets `newFileMode` and the folders it needs.
class OutputFile {
  public:
    // The command line asks for something that cannot be right (exit status 2).
    struct Refused : std::invalid_argument {
        using std::invalid_argument::invalid_argument;
    };

    // Throws Refused when OUT is a folder or the input itself, std::runtime_error when it cannot
    // be written.
    static OutputFile prepare(const std::filesystem::path& output,
                              const std::filesystem::path& input, mode_t newFileMode);

    // Throws std::runtime_error naming the path.
    void write(std::string_view text) const;

  private:
    enum class Kind { create, replace, writeThrough };

    OutputFile(std::filesystem::path named, std::filesystem::path target, Kind kind, mode_t mode)
        : named_(std::move(named)), target_(std::move(target)), kind_(kind), mode_(mode) {}

    std::filesystem::path named_;   // as the user wrote it, for messages
    std::filesystem::path target_;  // where the bytes go
    Kind kind_;
    mode_t mode_;
};

}  // namespace parlo

#endif
