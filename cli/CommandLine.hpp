#ifndef PARLO_CLI_COMMANDLINE_HPP
#define PARLO_CLI_COMMANDLINE_HPP

#include <functional>
#include <ostream>
#include <span>
#include <string_view>
#include <utility>

namespace parlo {

// Handles the command-line options of the `parlo` executable. Returns the process exit status.
class CommandLine {
  public:
    // `accessibilityProbe` answers `--ax-probe`: whether this process may type into other
    // applications.
    CommandLine(std::ostream& out, std::ostream& err, std::function<bool()> accessibilityProbe)
        : out_(out), err_(err), accessibilityProbe_(std::move(accessibilityProbe)) {}

    // `arguments` excludes the program name.
    int run(std::span<const std::string_view> arguments);

  private:
    void printHelp();

    std::ostream& out_;
    std::ostream& err_;
    std::function<bool()> accessibilityProbe_;
};

}  // namespace parlo

#endif
