#ifndef PARLO_CLI_COMMANDLINE_HPP
#define PARLO_CLI_COMMANDLINE_HPP

#include <functional>
#include <ostream>
#include <span>
#include <string_view>
#include <utility>

#include "cli/TranscribeCommand.hpp"

namespace parlo {

// Handles the command-line options of the `parlo` executable. Returns the process exit status.
class CommandLine {
  public:
    // `accessibilityProbe` answers `--ax-probe`: whether this process may type into other
    // applications. `transcription` is where `parlo transcribe` finds the user's settings, models
    // and keyring.
    // `remote` carries out `toggle`, `finish` and `status` on the running application and returns
    // the exit status.
    using Remote = std::function<int(std::string_view command)>;

    CommandLine(std::ostream& out, std::ostream& err, std::function<bool()> accessibilityProbe,
                TranscribeCommand::Environment transcription = {}, Remote remote = {})
        : out_(out),
          err_(err),
          accessibilityProbe_(std::move(accessibilityProbe)),
          transcription_(std::move(transcription)),
          remote_(std::move(remote)) {}

    // Whether `arguments` start the tray application rather than a command.
    static bool startsApplication(std::span<const std::string_view> arguments) {
        return arguments.empty();
    }

    // `arguments` excludes the program name.
    int run(std::span<const std::string_view> arguments);

  private:
    void printHelp();

    std::ostream& out_;
    std::ostream& err_;
    std::function<bool()> accessibilityProbe_;
    TranscribeCommand::Environment transcription_;
    Remote remote_;
};

}  // namespace parlo

#endif
