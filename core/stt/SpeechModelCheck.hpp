#ifndef PARLO_CORE_STT_SPEECHMODELCHECK_HPP
#define PARLO_CORE_STT_SPEECHMODELCHECK_HPP

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/FileStamp.hpp"

namespace parlo {

// Loads a PocketSphinx model folder in a child process before this process loads it: on some
// damaged files the library ends the process it runs in, or crashes it, with nothing said. The
// child is `executable --check-speech-model FOLDER` (the parlo executable itself); its exit
// status tells whether the model loads, and the library's messages on its standard error which
// file it was reading when it failed.
//
// The answer is kept until a file of the model changes. Not safe for two threads at once.
class SpeechModelCheck {
  public:
    static constexpr std::string_view argument = "--check-speech-model";
    // Loading takes well under a second; a child still busy after this is taken as stuck.
    static constexpr std::chrono::seconds deadline{60};

    explicit SpeechModelCheck(std::filesystem::path executable)
        : executable_(std::move(executable)) {}

    // nullopt when the model in `folder` loads; otherwise what is wrong, as a sentence for the
    // user naming the damaged file where the library's messages tell it.
    std::optional<std::string> problem(const std::filesystem::path& folder);

    // The child's side: loads the model with the library's messages on standard error. Returns
    // the exit status, 0 when the model loads.
    static int runChild(const std::filesystem::path& folder);

  private:
    struct Checked {
        std::filesystem::path folder;
        std::vector<std::optional<FileStamp>> stamps;
        std::optional<std::string> problem;
    };

    std::optional<std::string> runCheck(const std::filesystem::path& folder) const;

    std::filesystem::path executable_;
    std::optional<Checked> checked_;
};

}  // namespace parlo

#endif
