#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "app/ParloApplication.hpp"
#include "app/RestartAfterExit.hpp"
#include "app/bus/RemoteCommand.hpp"
#include "cli/CommandLine.hpp"
#include "platform/linux/DesktopPermissions.hpp"
#include "platform/linux/SecretServiceStore.hpp"
#include "platform/linux/X11Display.hpp"

namespace {

// The tray application. Parlo speaks X11 (key grabs, synthetic keys, the indicator's window), so
// Qt uses its X11 platform too, also under Wayland through XWayland.
int runApplication(int argc, char** argv, const std::vector<std::string_view>& arguments) {
    if (!parlo::X11Display::nameFromEnvironment()) {
        std::cerr << "parlo: no X display (DISPLAY is not set). Parlo needs an X11 desktop or "
                     "XWayland; 'parlo transcribe FILE' works without one.\n";
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Parlo"));
    QApplication::setDesktopFileName(QStringLiteral("org.parlo.Parlo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/org.parlo.Parlo.svg")));
    parlo::ParloApplication parlo(std::vector<std::string>(arguments.begin(), arguments.end()),
                                  parlo::XdgPaths::fromEnvironment(), "/proc/self/exe", std::cerr);
    return parlo.run();
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && arguments[0] == parlo::RestartAfterExit::option) {
        return parlo::RestartAfterExit::run(std::span(arguments).subspan(1));
    }
    if (parlo::CommandLine::startsApplication(arguments)) {
        return runApplication(argc, argv, arguments);
    }
    // Everything else runs headless: no Qt application, no window.
    parlo::TranscribeCommand::Environment transcription;
    transcription.secrets = [] { return std::make_unique<parlo::SecretServiceStore>(); };
    transcription.errorIsTerminal = ::isatty(STDERR_FILENO) != 0;
    transcription.executable = "/proc/self/exe";
    // The probe runs in a process of its own, before any window or Qt application exists.
    parlo::CommandLine commandLine(
        std::cout, std::cerr,
        [] {
            return parlo::DesktopPermissions::xtestReachable(
                parlo::X11Display::nameFromEnvironment());
        },
        std::move(transcription),
        [](std::string_view command) {
            return parlo::RemoteCommand::run(command, std::cout, std::cerr);
        });
    return commandLine.run(arguments);
}
