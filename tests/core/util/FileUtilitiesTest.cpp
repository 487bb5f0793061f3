/*
 * Tests the file helpers against the real file system inside a temporary folder. Covered are
 * writeFileAtomically's folder creation, permissions and all-or-nothing replacement, and
 * FileLock's behaviour when the lock file is removed on release. Also covered are readWholeFile's
 * error text and XdgPaths' reading of HOME and the XDG variables. The FileLock test reads
 * /proc/locks to learn when a second locker is blocked, so it depends on Linux.
 */
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "core/util/AtomicFile.hpp"
#include "core/util/FileLock.hpp"
#include "core/util/ReadFile.hpp"
#include "core/util/XdgPaths.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

// Masks to the permission bits only, so a plain 0600 compares equal whatever the file-type bits
// are.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 0777;
}

TEST(AtomicFile, CreatesFoldersWritesOwnerOnlyAndReplacesWholeFile) {
    const test::TempDir dir;
    const auto file = dir / "a" / "b" / "data.json";

    // A long first text followed by a shorter second one shows the file is replaced: an overwrite
    // in place without truncation would leave the tail of the first text.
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
    // The old folder keeps its content, and the temporary folder still holds just one entry, so
    // the failed write left nothing behind.
    EXPECT_TRUE(std::filesystem::is_directory(target / "keep"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator{}),
              1);
}

// Whether a process waits in flock() on the file with this inode, as the kernel lists it.
bool someoneWaitsOn(ino_t inode) {
    std::ifstream locks("/proc/locks");
    // In /proc/locks a file appears as device numbers then ":inode", and lines containing "->" are
    // requests waiting for a lock, not locks already held.
    const std::string id = ":" + std::to_string(inode) + " ";
    for (std::string line; std::getline(locks, line);) {
        if (line.find("->") != std::string::npos && line.find(id) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Whether another open file could take the lock at `path` now.
bool lockIsFree(const std::filesystem::path& path) {
    const UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    // O_CREAT creates a missing file, and LOCK_NB makes flock fail at once instead of waiting when
    // another open file holds the lock.
    return fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
}

TEST(FileLock, ARemovedLockFileGoesWithTheLockAndAWaitingLockerStillExcludesOthers) {
    const test::TempDir dir;
    const auto path = dir / "model.lock";
    // removeFile makes releasing the lock delete the lock file, as the checks at the end of the
    // test show.
    std::optional<FileLock> first(std::in_place, path, FileLock::Release::removeFile);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);

    std::optional<FileLock> second;
    // The waiter blocks inside the FileLock constructor until first is released.
    std::thread waiter([&] { second.emplace(path, FileLock::Release::removeFile); });
    // The waiter has opened the first file and waits for its lock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls for up to 60 seconds because releasing first before the waiter is actually blocked
    // would not exercise the case of a removed file.
    while (!someoneWaitsOn(info.st_ino) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(someoneWaitsOn(info.st_ino));
    // Releasing first deletes the file the waiter already opened. The waiter must still end up
    // locking the file now at the path, so that a third opener is excluded.
    first.reset();
    waiter.join();

    // The waiter holds the lock of the file now at the path, not of the deleted one.
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(lockIsFree(path));
    second.reset();
    // Releasing second removes the file the waiter ended up locking.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(FileLock, AKeptLockFileStays) {
    const test::TempDir dir;
    const auto path = dir / "settings.lock";
    { const FileLock lock(path); }
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(lockIsFree(path));
}

TEST(ReadFile, MissingFileIsAnErrorNamingThePath) {
    const test::TempDir dir;
    try {
        // The error message has to contain the path so the missing file can be identified.
        readWholeFile(dir / "absent");
        FAIL() << "expected an error";
    } catch (const std::system_error& error) {
        EXPECT_NE(std::string(error.what()).find("absent"), std::string::npos);
    }
}

TEST(XdgPaths, FollowsTheEnvironmentAndIgnoresRelativeValues) {
    // HOME supplies the fallback folders; each inner block sets or removes the XDG variables for
    // itself only.
    const test::ScopedEnvironment home("HOME", "/home/ada");
    {
        const test::ScopedEnvironment config("XDG_CONFIG_HOME", "/tmp/cfg");
        const test::ScopedEnvironment data("XDG_DATA_HOME", "/tmp/data");
        const auto paths = XdgPaths::fromEnvironment();
        EXPECT_EQ(paths.settingsFile(), "/tmp/cfg/Parlo/defaults.json");
        EXPECT_EQ(paths.dataFolder(), "/tmp/data/Parlo");
        // The model folder uses a different folder name from the data folder, though both lie
        // below XDG_DATA_HOME.
        EXPECT_EQ(paths.modelFolder(), "/tmp/data/org.parlo.Parlo/whisper-models");
    }
    {
        // A relative XDG_CONFIG_HOME is treated like an unset one, so both homes fall back to
        // .config and .local/share under HOME.
        const test::ScopedEnvironment config("XDG_CONFIG_HOME", "relative/cfg");
        const test::ScopedEnvironment data("XDG_DATA_HOME", nullptr);
        const auto paths = XdgPaths::fromEnvironment();
        EXPECT_EQ(paths.configHome(), "/home/ada/.config");
        EXPECT_EQ(paths.dataHome(), "/home/ada/.local/share");
    }
}

}  // namespace
}  // namespace parlo
