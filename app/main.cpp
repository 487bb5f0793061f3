#include <iostream>
#include <string_view>
#include <vector>

#include "cli/CommandLine.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    parlo::CommandLine commandLine(std::cout, std::cerr);
    return commandLine.run(arguments);
}
