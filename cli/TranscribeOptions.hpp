#ifndef PARLO_CLI_TRANSCRIBEOPTIONS_HPP
#define PARLO_CLI_TRANSCRIBEOPTIONS_HPP

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace parlo {

// The command line of `parlo transcribe FILE [--engine system|whisper] [--model ID] [--polish]
// [-o OUT]`.
struct TranscribeOptions {
    std::filesystem::path file;
    std::optional<std::string> engine;            // "system" or "whisper"; none: the engine setting
    std::optional<std::string> model;             // a Whisper model; none: the whisperModel setting
    bool polish = false;                          // clean up with the local language model
    std::optional<std::filesystem::path> output;  // none: standard output
    bool help = false;

    // `arguments` are those after "transcribe". Throws std::invalid_argument with a sentence for
    // the user when they do not make one command.
    static TranscribeOptions parse(std::span<const std::string_view> arguments);
};

}  // namespace parlo

#endif
