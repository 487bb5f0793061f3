#ifndef PARLO_CLI_COMMANDLINE_HPP
#define PARLO_CLI_COMMANDLINE_HPP

#include <ostream>
#include <span>
#include <string_view>

namespace parlo {

// Handles the command-line options of the `parlo` executable. Returns the process exit status.
class CommandLine {
  public:
    CommandLine(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    // `arguments` excludes the program name.
    int run(std::span<const std::string_view> arguments);

  private:
    void printHelp();

    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace parlo

#endif
