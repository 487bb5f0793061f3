#ifndef PARLO_CLI_TRANSCRIBECOMMAND_HPP
#define PARLO_CLI_TRANSCRIBECOMMAND_HPP

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string_view>

#include "cli/OutputFile.hpp"
#include "cli/TranscribeOptions.hpp"
#include "core/util/Logger.hpp"
#include "core/util/SecretStore.hpp"
#include "core/util/XdgPaths.hpp"

namespace parlo {

// `parlo transcribe`: one audio or video file to text on standard output (or a file), decoded,
// recognised and cleaned up exactly as the Transcribe tab does it, with the user's settings for
// the engine and the Whisper model unless the options say otherwise.
class TranscribeCommand {
  public:
    struct Environment {
        XdgPaths paths = XdgPaths::fromEnvironment();
        // The keyring the language model's API key is read from; none: no API key.
        std::function<std::unique_ptr<SecretStore>()> secrets;
        std::shared_ptr<Logger> logger;  // none: the system log
        bool errorIsTerminal = false;    // redraw progress in place
        // The program that answers --check-speech-model: the parlo executable.
        std::filesystem::path executable;
    };

    TranscribeCommand(std::ostream& out, std::ostream& err, Environment environment)
        : out_(out), err_(err), environment_(std::move(environment)) {}

    // `arguments` are those after "transcribe". 0 on success, 1 when the file could not be
    // transcribed (with the message on standard error), 2 for a command line that makes no sense.
    int run(std::span<const std::string_view> arguments);

    static void printUsage(std::ostream& out);

  private:
    int transcribe(const TranscribeOptions& options, Logger& logger);
    // False, with the reason on standard error, when the output file cannot be written.
    // False when the text did not reach its destination.
    bool write(const std::optional<OutputFile>& output, const std::string& text);

    std::ostream& out_;
    std::ostream& err_;
    Environment environment_;
};

}  // namespace parlo

#endif
