// The login item as an XDG autostart entry in a temporary config folder and two system ones: what
// it writes, which entry counts and when it is enabled, and how a launcher reads the program
// back out of the entry.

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

// Reads the whole file. A missing file gives an empty string, which matches entryText(Entry::none)
// in the checks on system files.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the parent folders first, so entries can be written into autostart folders that do not
// exist yet.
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
    // Any failure to load the file, read Exec or split it gives an empty command, and no
    // expectation here accepts an empty command.
    if (!exec || !g_shell_parse_argv(exec.get(), &argc, &argv, nullptr)) {
        return {};
    }
    std::vector<std::string> command;
    for (int i = 0; i < argc; ++i) {
        std::string argument = argv[i];
        // Exec writes %% for a literal percent sign. Each pair shrinks to one %, and the search
        // resumes just past it, so "100%%%%" becomes "100%%", not "100%".
        for (auto at = argument.find("%%"); at != std::string::npos; at = argument.find("%%", at)) {
            argument.erase(at++, 1);
        }
        command.push_back(argument);
    }
    g_strfreev(argv);
    return command;
}

// Runs desktop-file-validate with stderr merged in. An empty result means a clean entry; a nonzero
// exit is prefixed with "failed: " so it can never equal the empty string.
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

// An entry of the name Parlo uses, as a package or the user may leave it.
enum class Entry { none, starts, hidden, switchedOff };

// Every kind except none shares the same base entry; none yields the empty string.
std::string entryText(Entry kind) {
    const std::string common = "[Desktop Entry]\nType=Application\nName=Parlo\nExec=parlo\n";
    switch (kind) {
        case Entry::starts:
            return common;
        case Entry::hidden:
            return common + "Hidden=true\n";
        case Entry::switchedOff:
            return common + "X-GNOME-Autostart-enabled=false\n";
        case Entry::none:
            break;
    }
    return "";
}

// none deletes the file, so each table row starts from exactly the entries it lists, whatever the
// previous row left behind.
void placeEntry(const std::filesystem::path& file, Entry kind) {
    if (kind == Entry::none) {
        std::filesystem::remove(file);
    } else {
        writeFile(file, entryText(kind));
    }
}

class XdgAutostartLoginItemTest : public ::testing::Test {
  protected:
    test::TempDir config;
    test::TempDir system;  // two system configuration folders, the first the more important
    CapturingLogger logger;
    // The item gets the user folder, both system folders in order of precedence, a fixed
    // executable path, and the logger that receives its failures.
    XdgAutostartLoginItem item{
        config.path(), {system / "first", system / "second"}, "/usr/bin/parlo", logger};
    // The expected entry location; the first test checks item.entryFile() against it.
    std::filesystem::path entry = config / "autostart/org.parlo.Parlo.desktop";
    std::filesystem::path firstSystemEntry = system / "first/autostart/org.parlo.Parlo.desktop";
    std::filesystem::path secondSystemEntry = system / "second/autostart/org.parlo.Parlo.desktop";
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
    // Disabling twice still answers true, and no step here may have logged anything.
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
        // The three cases differ only in their last line; the spaced form checks that key and
        // value are read on either side of the equals sign.
        const std::string contents =
            "[Desktop Entry]\nType=Application\nName=Parlo\n"
            "Exec=/usr/bin/parlo\n" +
            line;
        writeFile(entry, contents);
        EXPECT_FALSE(item.isEnabled());
        // Disabling an entry the desktop has already switched off succeeds and leaves the file
        // unchanged, byte for byte.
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
    // Hidden=true under [Desktop Action x] is ignored, and the non-switching values in [Desktop
    // Entry] leave the entry enabled: only the main group's keys count.
    EXPECT_TRUE(item.isEnabled());
}

TEST_F(XdgAutostartLoginItemTest, TheEntryOfTheMostImportantFolderDecides) {
    struct Case {
        const char* name;
        Entry user, first, second;
        bool enabled;
    };
    // Precedence runs user, then first system folder, then second. The highest-ranked existing
    // entry decides alone, so a hidden entry above a starting one disables, and a starting one
    // above a hidden one enables.
    const Case cases[] = {
        {"no entry anywhere", Entry::none, Entry::none, Entry::none, false},
        {"a system entry", Entry::none, Entry::starts, Entry::none, true},
        {"an entry in the second system folder", Entry::none, Entry::none, Entry::starts, true},
        {"the first system folder hides the second's", Entry::none, Entry::hidden, Entry::starts,
         false},
        {"the first system folder's entry wins", Entry::none, Entry::starts, Entry::hidden, true},
        {"the user hides the system's", Entry::hidden, Entry::starts, Entry::starts, false},
        {"the user switches the system's off", Entry::switchedOff, Entry::starts, Entry::none,
         false},
        {"the user's entry wins over a hidden system one", Entry::starts, Entry::hidden,
         Entry::hidden, true},
    };
    // All three files are reset for each case, so the order of the rows does not matter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placeEntry(entry, c.user);
        placeEntry(firstSystemEntry, c.first);
        placeEntry(secondSystemEntry, c.second);
        EXPECT_EQ(item.isEnabled(), c.enabled);
    }
}

TEST_F(XdgAutostartLoginItemTest, DisablingHidesASystemEntryOnlyWhenItWouldStartParlo) {
    struct Case {
        const char* name;
        Entry first, second;
        bool hides;
    };
    const Case cases[] = {
        {"no system entry", Entry::none, Entry::none, false},
        {"a system entry", Entry::starts, Entry::none, true},
        {"one in the second system folder", Entry::none, Entry::starts, true},
        {"a hidden system entry", Entry::hidden, Entry::starts, false},
        {"a switched-off system entry", Entry::switchedOff, Entry::none, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placeEntry(firstSystemEntry, c.first);
        placeEntry(secondSystemEntry, c.second);
        // Each case first becomes enabled through a user entry, and only then is disabling
        // checked.
        ASSERT_TRUE(item.setEnabled(true));
        ASSERT_TRUE(item.isEnabled());

        EXPECT_TRUE(item.setEnabled(false));
        EXPECT_FALSE(item.isEnabled());
        // The user file remains only as a Hidden=true cover while a system entry would still start
        // the program; otherwise it is simply removed.
        EXPECT_EQ(std::filesystem::exists(entry), c.hides);
        if (c.hides) {
            EXPECT_NE(readFile(entry).find("\nHidden=true\n"), std::string::npos);
            EXPECT_EQ(validatorOutput(entry), "");
        }
        // The system's files are the package's: never touched.
        EXPECT_EQ(readFile(firstSystemEntry), entryText(c.first));
        EXPECT_EQ(readFile(secondSystemEntry), entryText(c.second));
    }
    EXPECT_TRUE(logger.lines().empty());
}

TEST_F(XdgAutostartLoginItemTest, ASystemEntryIsHiddenOnceAndShownAgainByEnabling) {
    placeEntry(firstSystemEntry, Entry::starts);
    EXPECT_TRUE(item.isEnabled());
    // Already on through the system's entry: nothing to write.
    EXPECT_TRUE(item.setEnabled(true));
    EXPECT_FALSE(std::filesystem::exists(entry));

    // Disabling writes a hiding user entry; the second disable finds it and leaves the marked file
    // as it is.
    EXPECT_TRUE(item.setEnabled(false));
    writeFile(entry, readFile(entry) + "# seen\n");
    EXPECT_TRUE(item.setEnabled(false));
    EXPECT_TRUE(readFile(entry).ends_with("# seen\n"));
    EXPECT_FALSE(item.isEnabled());

    // Enabling replaces the hiding entry with one that has no Hidden key at all and launches the
    // configured path.
    EXPECT_TRUE(item.setEnabled(true));
    EXPECT_TRUE(item.isEnabled());
    EXPECT_EQ(readFile(entry).find("Hidden"), std::string::npos);
    EXPECT_EQ(launchedCommand(entry), std::vector<std::string>{"/usr/bin/parlo"});
    EXPECT_TRUE(logger.lines().empty());
}

TEST_F(XdgAutostartLoginItemTest, TheLauncherStartsExactlyTheExecutableWhateverItsPath) {
    // Paths with spaces, quotes, shell metacharacters, a backslash and a percent sign. Each must
    // come back as one unchanged argument after GLib's parsing and the %% reduction.
    const std::string paths[] = {
        "/home/ann lee/Parlo/parlo",
        "/opt/it's \"quoted\"/$HOME/`x`/parlo",
        "/opt/back\\slash/100%/parlo",
        "/opt/a;b&c|d>e<f~g*h?i#j(k)/parlo",
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // An empty list of system folders, so only the user entry matters.
        XdgAutostartLoginItem elsewhere(config.path(), {}, path, logger);
        // Disabling first removes the entry written for the previous path, so enabling writes a
        // fresh one instead of finding it already registered.
        ASSERT_TRUE(elsewhere.setEnabled(false));
        ASSERT_TRUE(elsewhere.setEnabled(true));
        EXPECT_EQ(launchedCommand(entry), std::vector<std::string>{path});
        EXPECT_EQ(validatorOutput(entry), "");
    }
    // A plain path needs no quoting and is written as is.
    EXPECT_EQ(XdgAutostartLoginItem::execValue("/usr/bin/parlo"), "/usr/bin/parlo");
}

TEST_F(XdgAutostartLoginItemTest, AFailureIsLoggedAndAnswered) {
    struct Case {
        bool enable;
        Entry system;
        std::string line;
    };
    const Case cases[] = {
        {true, Entry::none, "Parlo: login item register failed: "},
        // Hiding the system's entry needs a user entry, which cannot be written either.
        {false, Entry::starts, "Parlo: login item unregister failed: "},
    };
    // A regular file named autostart makes every write below the user folder fail.
    writeFile(config / "autostart", "a file where the folder belongs");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        placeEntry(firstSystemEntry, c.system);
        // A failed change must leave isEnabled as it was: true with the starting system entry,
        // false without it.
        const bool before = item.isEnabled();
        EXPECT_FALSE(item.setEnabled(c.enable));
        EXPECT_EQ(item.isEnabled(), before);
        ASSERT_FALSE(logger.lines().empty());
        EXPECT_TRUE(logger.lines().back().starts_with(c.line)) << logger.lines().back();
    }
    // Exactly one log line for each failed call.
    EXPECT_EQ(logger.lines().size(), 2u);
}

// /proc/self/exe names this running binary; equivalent compares the files themselves, not the path
// strings.
TEST(XdgAutostartLoginItem, TheRunningExecutableIsThisProgramsFile) {
    const auto path = XdgAutostartLoginItem::runningExecutable();
    EXPECT_TRUE(path.is_absolute());
    EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
}

}  // namespace
}  // namespace parlo
