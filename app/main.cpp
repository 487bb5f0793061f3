#include <iostream>
#include <string_view>
#include <vector>

#include "cli/CommandLine.hpp"
#include "platform/linux/DesktopPermissions.hpp"
#include "platform/linux/X11Display.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    // The probe runs in a process of its own, before any window or Qt application exists.
    parlo::CommandLine commandLine(std::cout, std::cerr, [] {
        return parlo::DesktopPermissions::xtestReachable(parlo::X11Display::nameFromEnvironment());
    });
    return commandLine.run(arguments);
}
