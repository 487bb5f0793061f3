#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "cli/CommandLine.hpp"
#include "platform/linux/DesktopPermissions.hpp"
#include "platform/linux/SecretServiceStore.hpp"
#include "platform/linux/X11Display.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    parlo::TranscribeCommand::Environment transcription;
    transcription.secrets = [] { return std::make_unique<parlo::SecretServiceStore>(); };
    transcription.errorIsTerminal = ::isatty(STDERR_FILENO) != 0;
    // The probe runs in a process of its own, before any window or Qt application exists.
    parlo::CommandLine commandLine(
        std::cout, std::cerr,
        [] {
            return parlo::DesktopPermissions::xtestReachable(
                parlo::X11Display::nameFromEnvironment());
        },
        std::move(transcription));
    return commandLine.run(arguments);
}
