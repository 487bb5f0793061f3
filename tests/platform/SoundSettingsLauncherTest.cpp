// Opening the sound settings: the first known program on the search path, started for real.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/linux/SoundSettingsLauncher.hpp"
#include "tests/support/Eventually.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A program that notes its name and arguments in `log`.
void writeProgram(const fs::path& folder, const std::string& name, const fs::path& log,
                  fs::perms permissions = fs::perms::owner_all) {
    fs::create_directories(folder);
    std::ofstream(folder / name) << "#!/bin/sh\necho \"" << name << " $*\" > '" << log.string()
                                 << "'\n";
    fs::permissions(folder / name, permissions);
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SoundSettingsLauncher, TheFirstProgramPresentStartsWithItsArgument) {
    struct Case {
        std::vector<std::string> present;
        std::string started;
        std::string command;
    };
    const Case cases[] = {
        {{"pavucontrol", "systemsettings", "gnome-control-center"},
         "gnome-control-center",
         "gnome-control-center sound\n"},
        {{"pavucontrol", "systemsettings"}, "systemsettings", "systemsettings kcm_pulseaudio\n"},
        {{"pavucontrol"}, "pavucontrol", "pavucontrol \n"},
    };
    for (const Case& c : cases) {
        const test::TempDir dir;
        const fs::path log = dir / "started";
        // Spread over two folders of the path: the order of the programs wins, not the folders'.
        for (std::size_t i = 0; i < c.present.size(); ++i) {
            writeProgram(dir / (i % 2 == 0 ? "a" : "b"), c.present[i], log);
        }
        const SoundSettingsLauncher launcher((dir / "a").string() + ":" + (dir / "b").string());
        const SoundSettingsLauncher::Outcome outcome = launcher.open();
        EXPECT_EQ(outcome.started, c.started);
        EXPECT_EQ(outcome.message, "");
        EXPECT_TRUE(test::eventually([&] { return readAll(log) == c.command; })) << readAll(log);
    }
}

TEST(SoundSettingsLauncher, WithNoneRunnableTheMessageSaysWhatToInstall) {
    const test::TempDir dir;
    const fs::path log = dir / "started";
    // Not executable, and an empty path entry (the current folder) is never searched.
    writeProgram(dir / "bin", "pavucontrol", log, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path here = fs::current_path();
    writeProgram(dir / "cwd", "systemsettings", log);
    fs::current_path(dir / "cwd");
    const SoundSettingsLauncher::Outcome outcome =
        SoundSettingsLauncher((dir / "bin").string() + "::/nonexistent").open();
    fs::current_path(here);
    EXPECT_EQ(outcome.started, "");
    EXPECT_THAT(outcome.message, HasSubstr("install pavucontrol"));
    EXPECT_FALSE(fs::exists(log));
}

}  // namespace
}  // namespace parlo
