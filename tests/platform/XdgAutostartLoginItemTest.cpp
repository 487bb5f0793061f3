// The login item as an XDG autostart entry in a temporary config folder: what it writes, what
// counts as enabled, and how a launcher reads the program back out of the entry.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>

#include "core/util/CapturingLogger.hpp"
#include "platform/linux/XdgAutostartLoginItem.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& file, const std::string& contents) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << contents;
}

// The program a freedesktop launcher starts for `entry`: GLib's own reading of the string value
// and of the Exec quoting, then the %% field code.
std::vector<std::string> launchedCommand(const std::filesystem::path& entry) {
    std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> keys(g_key_file_new(), g_key_file_free);
    if (!g_key_file_load_from_file(keys.get(), entry.c_str(), G_KEY_FILE_NONE, nullptr)) {
        return {};
    }
    std::unique_ptr<char, decltype(&g_free)> exec(
        g_key_file_get_string(keys.get(), "Desktop Entry", "Exec", nullptr), g_free);
    int argc = 0;
    char** argv = nullptr;
    if (!exec || !g_shell_parse_argv(exec.get(), &argc, &argv, nullptr)) {
        return {};
    }
    std::vector<std::string> command;
    for (int i = 0; i < argc; ++i) {
        std::string argument = argv[i];
        for (auto at = argument.find("%%"); at != std::string::npos; at = argument.find("%%", at)) {
            argument.erase(at++, 1);
        }
        command.push_back(argument);
    }
    g_strfreev(argv);
    return command;
}

std::string validatorOutput(const std::filesystem::path& entry) {
    std::string output;
    const std::string command = "desktop-file-validate '" + entry.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "cannot run desktop-file-validate";
    }
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    return ::pclose(pipe) == 0 ? output : "failed: " + output;
}

class XdgAutostartLoginItemTest : public ::testing::Test {
  protected:
    test::TempDir config;
    CapturingLogger logger;
    XdgAutostartLoginItem item{config.path(), "/usr/bin/parlo", logger};
    std::filesystem::path entry = config / "autostart/org.parlo.Parlo.desktop";
};

TEST_F(XdgAutostartLoginItemTest, EnablingWritesAValidEntryOnceAndDisablingRemovesIt) {
    ASSERT_EQ(item.entryFile(), entry);
    EXPECT_FALSE(item.isEnabled());

    EXPECT_TRUE(item.setEnabled(true));
    EXPECT_TRUE(item.isEnabled());
    EXPECT_EQ(validatorOutput(entry), "");
    EXPECT_EQ(launchedCommand(entry), std::vector<std::string>{"/usr/bin/parlo"});

    // A second request finds it registered and leaves the file as it is.
    writeFile(entry, readFile(entry) + "# seen\n");
    EXPECT_TRUE(item.setEnabled(true));
    EXPECT_TRUE(readFile(entry).ends_with("# seen\n"));

    EXPECT_TRUE(item.setEnabled(false));
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_FALSE(item.isEnabled());
    EXPECT_TRUE(item.setEnabled(false));
    EXPECT_TRUE(logger.lines().empty());
}

TEST_F(XdgAutostartLoginItemTest, AnEntrySwitchedOffByTheDesktopIsNotEnabledAndIsLeftToTheUser) {
    const std::string switchedOff[] = {
        "Hidden=true\n",
        "Hidden = true\n",
        "X-GNOME-Autostart-enabled=false\n",
    };
    for (const std::string& line : switchedOff) {
        SCOPED_TRACE(line);
        const std::string contents =
            "[Desktop Entry]\nType=Application\nName=Parlo\n"
            "Exec=/usr/bin/parlo\n" +
            line;
        writeFile(entry, contents);
        EXPECT_FALSE(item.isEnabled());
        EXPECT_TRUE(item.setEnabled(false));
        EXPECT_EQ(readFile(entry), contents);

        // Turning it on replaces it with Parlo's own, enabled entry.
        EXPECT_TRUE(item.setEnabled(true));
        EXPECT_TRUE(item.isEnabled());
        EXPECT_EQ(readFile(entry).find(line), std::string::npos);
    }
    // The same words in another group, or with other values, do not switch it off.
    writeFile(entry,
              "[Desktop Entry]\nExec=parlo\nHidden=false\nX-GNOME-Autostart-enabled=true\n"
              "[Desktop Action x]\nHidden=true\n");
    EXPECT_TRUE(item.isEnabled());
}

TEST_F(XdgAutostartLoginItemTest, TheLauncherStartsExactlyTheExecutableWhateverItsPath) {
    const std::string paths[] = {
        "/home/ann lee/Parlo/parlo",
        "/opt/it's \"quoted\"/$HOME/`x`/parlo",
        "/opt/back\\slash/100%/parlo",
        "/opt/a;b&c|d>e<f~g*h?i#j(k)/parlo",
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        XdgAutostartLoginItem elsewhere(config.path(), path, logger);
        ASSERT_TRUE(elsewhere.setEnabled(false));
        ASSERT_TRUE(elsewhere.setEnabled(true));
        EXPECT_EQ(launchedCommand(entry), std::vector<std::string>{path});
        EXPECT_EQ(validatorOutput(entry), "");
    }
    EXPECT_EQ(XdgAutostartLoginItem::execValue("/usr/bin/parlo"), "/usr/bin/parlo");
}

TEST_F(XdgAutostartLoginItemTest, AFailureIsLoggedAndAnswered) {
    writeFile(config / "autostart", "a file where the folder belongs");
    EXPECT_FALSE(item.setEnabled(true));
    EXPECT_FALSE(item.isEnabled());
    ASSERT_EQ(logger.lines().size(), 1u);
    EXPECT_TRUE(logger.lines()[0].starts_with("Parlo: login item register failed: "))
        << logger.lines()[0];
}

TEST(XdgAutostartLoginItem, TheRunningExecutableIsThisProgramsFile) {
    const auto path = XdgAutostartLoginItem::runningExecutable();
    EXPECT_TRUE(path.is_absolute());
    EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
}

}  // namespace
}  // namespace parlo
