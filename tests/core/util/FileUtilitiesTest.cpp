#include <cstdlib>
#include <system_error>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/util/AtomicFile.hpp"
#include "core/util/ReadFile.hpp"
#include "core/util/XdgPaths.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 0777;
}

TEST(AtomicFile, CreatesFoldersWritesOwnerOnlyAndReplacesWholeFile) {
    const test::TempDir dir;
    const auto file = dir / "a" / "b" / "data.json";

    writeFileAtomically(file, "first version, longer");
    writeFileAtomically(file, "second");

    EXPECT_EQ(readWholeFile(file), "second");
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(dir / "a"), 0700u);
    // Only the file itself: no temporary left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                            std::filesystem::directory_iterator{}),
              1);
}

TEST(AtomicFile, FailureKeepsTheOldFileAndLeavesNoTemporary) {
    const test::TempDir dir;
    const auto target = dir / "target";
    std::filesystem::create_directory(target);  // renaming a file over a folder fails
    std::filesystem::create_directory(target / "keep");

    EXPECT_THROW(writeFileAtomically(target, "data"), std::system_error);
    EXPECT_TRUE(std::filesystem::is_directory(target / "keep"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator{}),
              1);
}

TEST(ReadFile, MissingFileIsAnErrorNamingThePath) {
    const test::TempDir dir;
    try {
        readWholeFile(dir / "absent");
        FAIL() << "expected an error";
    } catch (const std::system_error& error) {
        EXPECT_NE(std::string(error.what()).find("absent"), std::string::npos);
    }
}

TEST(XdgPaths, FollowsTheEnvironmentAndIgnoresRelativeValues) {
    const test::ScopedEnvironment home("HOME", "/home/ada");
    {
        const test::ScopedEnvironment config("XDG_CONFIG_HOME", "/tmp/cfg");
        const test::ScopedEnvironment data("XDG_DATA_HOME", "/tmp/data");
        const auto paths = XdgPaths::fromEnvironment();
        EXPECT_EQ(paths.settingsFile(), "/tmp/cfg/Parlo/defaults.json");
        EXPECT_EQ(paths.dataFolder(), "/tmp/data/Parlo");
        EXPECT_EQ(paths.modelFolder(), "/tmp/data/org.parlo.Parlo/whisper-models");
    }
    {
        const test::ScopedEnvironment config("XDG_CONFIG_HOME", "relative/cfg");
        const test::ScopedEnvironment data("XDG_DATA_HOME", nullptr);
        const auto paths = XdgPaths::fromEnvironment();
        EXPECT_EQ(paths.configHome(), "/home/ada/.config");
        EXPECT_EQ(paths.dataHome(), "/home/ada/.local/share");
    }
}

}  // namespace
}  // namespace parlo
