// The desktop entry and the icons as the desktop and Qt see them: the entry passes the
// freedesktop validator and names what the application relies on, and every icon renders
// through Qt's SVG plugins (which come in a package of their own).

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <source_location>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/util/UniqueFd.hpp"

extern char** environ;

namespace parlo {
namespace {

// The application's folder in the source tree, found from this file's own location.
std::filesystem::path appSources() {
    const std::filesystem::path self = std::source_location::current().file_name();
    return self.parent_path().parent_path().parent_path() / "app";
}

const std::string kAppId = "org.parlo.Parlo";

std::filesystem::path desktopEntry() {
    return appSources() / (kAppId + ".desktop");
}

struct Outcome {
    int status = -1;     // the exit status, or -1 when it did not start or did not exit
    std::string output;  // standard output and error, interleaved
};

Outcome runValidator(const std::filesystem::path& file) {
    std::array<int, 2> pipe{};
    if (::pipe2(pipe.data(), O_CLOEXEC) != 0) {
        return {};
    }
    UniqueFd readEnd(pipe[0]);
    UniqueFd writeEnd(pipe[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDERR_FILENO);
    std::string program = "desktop-file-validate";
    std::string path = file.string();
    std::array<char*, 3> argv{program.data(), path.data(), nullptr};
    pid_t pid = 0;
    const int spawned =
        ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    writeEnd.reset();  // so that reading ends when the validator does
    if (spawned != 0) {
        return {};
    }
    Outcome run;
    std::array<char, 4096> buffer{};
    for (ssize_t n; (n = ::read(readEnd.get(), buffer.data(), buffer.size())) > 0;) {
        run.output.append(buffer.data(), static_cast<std::size_t>(n));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The keys of the [Desktop Entry] group.
std::map<std::string, std::string> entryKeys(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::map<std::string, std::string> keys;
    std::string group;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with('[')) {
            group = line;
        } else if (group == "[Desktop Entry]" && !line.starts_with('#')) {
            if (const auto equals = line.find('='); equals != std::string::npos) {
                keys.emplace(line.substr(0, equals), line.substr(equals + 1));
            }
        }
    }
    return keys;
}

TEST(DesktopEntry, PassesTheValidatorWithoutRemarks) {
    const Outcome run = runValidator(desktopEntry());
    ASSERT_NE(run.status, -1) << "desktop-file-validate did not run (scripts/install-deps)";
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");  // hints and deprecations too
}

TEST(DesktopEntry, StartsTheTrayApplicationUnderItsId) {
    const auto keys = entryKeys(desktopEntry());
    EXPECT_EQ(keys.at("Exec"), "parlo");  // no argument: the tray application
    EXPECT_EQ(keys.at("Icon"), kAppId);   // themed lookup by the id, installed as <id>.svg
    EXPECT_TRUE(std::filesystem::exists(appSources() / "icons" / (kAppId + ".svg")));
    EXPECT_EQ(keys.at("Terminal"), "false");
}

// Every icon draws something at tray size: a missing SVG plugin, or an SVG Qt cannot read,
// gives a null or fully transparent image.
TEST(AppIcons, RenderThroughQtsSvgPlugins) {
    if (QGuiApplication::instance() == nullptr) {
        GTEST_SKIP() << "needs an X display (scripts/test-session)";
    }
    for (const char* name : {"tray-mic.svg", "tray-mic-recording.svg", "tray-mic-muted.svg",
                             "tray-warning.svg", "org.parlo.Parlo.svg"}) {
        SCOPED_TRACE(name);
        const QIcon icon(QString::fromStdString((appSources() / "icons" / name).string()));
        const QImage image = icon.pixmap(22).toImage();
        ASSERT_FALSE(image.isNull());
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                opaque += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
            }
        }
        EXPECT_GT(opaque, image.width() * image.height() / 10);
    }
}

}  // namespace
}  // namespace parlo
