/*
 * Tests the JSON file behind UserDefaults. It covers round trips of nested values, readable
 * output, and recovery from damaged or unreadable files, which are moved aside next to the
 * original. It also checks that observers hear each real change, including one written by another
 * instance on the same file. Concurrent writers in threads, in a forked process or sharing one
 * instance must lose no keys. The settings file sits two folders deep, so tests that never call
 * writeRaw depend on UserDefaults creating the missing folders.
 */
#include <fstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/settings/SettingsFile.hpp"
#include "core/settings/UserDefaults.hpp"
#include "core/util/CapturingLogger.hpp"
#include "core/util/ReadFile.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Dictionary = SettingsValue::Dictionary;

struct UserDefaultsTest : ::testing::Test {
    test::TempDir dir;
    std::filesystem::path file = dir / "config" / "Parlo" / "defaults.json";
    CapturingLogger logger;

    // Writes the bytes as given, with no checks, to stage damaged files.
    void writeRaw(std::string_view text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // Sorted so the positions the damaged-file test relies on are stable: "defaults.json" first,
    // then the kept "defaults.json.corrupt-…" copy.
    std::vector<std::filesystem::path> filesBesideSettings() const {
        std::vector<std::filesystem::path> names;
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
            names.push_back(entry.path().filename());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(UserDefaultsTest, NestedAndLookAlikeValuesSurviveReopening) {
    // Includes a negative integer, a non-integral double, non-ASCII text and empty Data, array and
    // dictionary values, alongside the two look-alike dictionaries.
    const SettingsValue nested = SettingsValue::Array{
        Dictionary{{"id", "custom.1"}, {"isBuiltIn", false}},
        Dictionary{{"$data", "Zm9v"}},              // a dictionary that looks like Data
        Dictionary{{"$dictionary", Dictionary{}}},  // and one that looks like the wrapper
        SettingsValue::Data{},
        SettingsValue::Array{},
        Dictionary{},
        -7,
        0.1,
        "ünïcödé ✓",
    };
    {
        UserDefaults defaults(file, logger);
        defaults.set("nested", nested);
        defaults.set("gone", true);
        // A removed key must not reappear after reopening.
        defaults.remove("gone");
    }
    const UserDefaults reopened(file, logger);
    EXPECT_EQ(reopened.object("nested"), nested);
    EXPECT_EQ(reopened.object("gone"), std::nullopt);
}

TEST_F(UserDefaultsTest, FileIsPlainReadableJson) {
    UserDefaults defaults(file, logger);
    defaults.set("rewritePopupSeconds", 10);
    defaults.set("sttEngine", "system");
    const auto text = readWholeFile(file);
    // The expected spacing means the file is written with a space after each colon.
    EXPECT_THAT(text, HasSubstr("\"rewritePopupSeconds\": 10"));
    EXPECT_THAT(text, HasSubstr("\"sttEngine\": \"system\""));
}

TEST_F(UserDefaultsTest, UnparsableFileIsKeptAsideAndSettingsStartEmpty) {
    // Nested past any settings value: reading it must not exhaust the stack.
    const std::string deep = std::string(50'000, '[') + std::string(50'000, ']');
    // Deep nesting inside an object value, not only at the top level.
    const std::string deepObject = "{\"a\":" + std::string(100, '[') + std::string(100, ']') + "}";
    for (const std::string_view damaged :
         {std::string_view("{\"sttEngine\": \"whis"), std::string_view("[1, 2]"),
          std::string_view(""), std::string_view(deep), std::string_view(deepObject),
          // Found by the settings fuzz target: a number beyond any double.
          std::string_view("{\"n\": 1e999}")}) {
        SCOPED_TRACE(damaged);
        // The folder is cleared for each case, so exactly three files are expected every time.
        std::filesystem::remove_all(file.parent_path());
        writeRaw(damaged);

        UserDefaults defaults(file, logger);
        // A damaged file reads as empty settings rather than failing.
        EXPECT_EQ(defaults.object("sttEngine"), std::nullopt);
        // The first write creates a new file, while the damaged one is kept beside it byte for
        // byte, as the next checks show.
        defaults.set("sttEngine", "whisper");

        const auto files = filesBesideSettings();
        ASSERT_EQ(files.size(), 3u);  // the new file, the kept one and the lock file
        EXPECT_EQ(files[0], "defaults.json");
        EXPECT_THAT(files[1].string(), HasSubstr("defaults.json.corrupt-"));
        EXPECT_EQ(readWholeFile(file.parent_path() / files[1]), damaged);
        EXPECT_EQ(UserDefaults(file, logger).string("sttEngine"), "whisper");
        // The notice is both logged and offered through damagedFileNotice.
        EXPECT_THAT(logger.lines().back(), HasSubstr("kept it as"));
        ASSERT_TRUE(defaults.damagedFileNotice().has_value());
        EXPECT_THAT(*defaults.damagedFileNotice(), HasSubstr("kept it as"));
    }
    // Brackets inside texts are no nesting.
    writeRaw("{\"note\": \"" + std::string(200, '[') + "\\\"]\"}");
    EXPECT_EQ(UserDefaults(file, logger).string("note"), std::string(200, '[') + "\"]");
}

TEST_F(UserDefaultsTest, OnlyARegularFileOfSaneSizeIsRead) {
    std::filesystem::create_directories(file.parent_path());
    // A named pipe in place of the file.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);  // would wait for a writer for ever
    UserDefaults fromPipe(file, logger);
    EXPECT_EQ(fromPipe.object("sttEngine"), std::nullopt);
    EXPECT_THAT(logger.lines().back(), HasSubstr("not a regular file"));
    std::filesystem::remove(file);

    // A link to an endless device: the file reads as absent rather than being read without end.
    std::filesystem::create_symlink("/dev/zero", file);  // would read without end
    EXPECT_EQ(UserDefaults(file, logger).object("sttEngine"), std::nullopt);
    std::filesystem::remove(file);

    // One byte over SettingsFile::maxBytes. Unlike the pipe, this is treated as damaged and kept
    // aside.
    writeRaw(std::string(SettingsFile::maxBytes + 1, ' '));  // too large: kept aside
    UserDefaults large(file, logger);
    EXPECT_EQ(large.object("sttEngine"), std::nullopt);
    EXPECT_THAT(logger.lines().back(), HasSubstr("kept it as"));
}

TEST_F(UserDefaultsTest, ObserversHearEachRealChangeWithItsKey) {
    UserDefaults defaults(file, logger);
    std::vector<std::string> heard;
    const auto id = defaults.addObserver([&](std::string_view key) { heard.emplace_back(key); });

    // The expected sequence is "a" for the first set and nothing for the repeated same value. Then
    // "b" is heard, and "a" for its removal. Removing a missing key is silent, and nothing is
    // heard after removeObserver.
    defaults.set("a", 1);
    defaults.set("a", 1);  // unchanged: nothing to tell
    defaults.set("b", true);
    defaults.remove("a");
    defaults.remove("missing");
    defaults.removeObserver(id);
    defaults.set("c", 1);

    EXPECT_THAT(heard, ElementsAre("a", "b", "a"));
}

// Two instances share one file. A write through `theirs` must be visible through `mine` and reach
// its observer, and `mine`'s earlier write is visible to `theirs`. The observer is added after
// "mine" was set, so only "theirs" is heard.
TEST_F(UserDefaultsTest, ChangesFromAnotherWriterAreReadAndAnnounced) {
    UserDefaults mine(file, logger);
    UserDefaults theirs(file, logger);
    mine.set("mine", 1);
    std::vector<std::string> heard;
    mine.addObserver([&](std::string_view key) { heard.emplace_back(key); });

    theirs.set("theirs", "x");
    EXPECT_EQ(mine.string("theirs"), "x");
    EXPECT_EQ(theirs.integer("mine"), 1);
    EXPECT_THAT(heard, ElementsAre("theirs"));
}

// Three threads and one forked process each write 40 keys through their own instance; all 160 must
// survive.
TEST_F(UserDefaultsTest, ConcurrentWritersInThreadsAndProcessesLoseNothing) {
    constexpr int writers = 3;
    constexpr int keysEach = 40;
    const auto writeKeys = [this](const std::string& prefix) {
        CapturingLogger quiet;
        UserDefaults defaults(file, quiet);
        for (int i = 0; i < keysEach; ++i) {
            defaults.set(prefix + std::to_string(i), i);
        }
    };

    // fork copies only the calling thread, so forking before any thread starts leaves the child
    // with no lock held by a thread that does not exist there.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child exits with _exit so it does not run the parent's test teardown or exit handlers.
    if (child == 0) {
        writeKeys("process-");
        ::_exit(0);
    }
    {
        // jthreads join at the end of this scope, so every thread has finished writing before the
        // child is awaited.
        std::vector<std::jthread> threads;
        for (int t = 0; t < writers; ++t) {
            threads.emplace_back(writeKeys, "thread" + std::to_string(t) + "-");
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const UserDefaults result(file, logger);
    for (int i = 0; i < keysEach; ++i) {
        // The default -1 tells a missing key apart from the value 0 written at i = 0.
        EXPECT_EQ(result.integer("process-" + std::to_string(i), -1), i);
        for (int t = 0; t < writers; ++t) {
            EXPECT_EQ(result.integer("thread" + std::to_string(t) + "-" + std::to_string(i), -1),
                      i);
        }
    }
    // Reopening the merged file logs nothing, so interleaved writes never left it damaged.
    EXPECT_TRUE(logger.lines().empty());
}

// Four threads × 25 writes. Each thread owns its key and writes 0 to 24 in order, so every write
// is a real change. That gives 100 notifications, with 24 as each key's final value.
TEST_F(UserDefaultsTest, OneInstanceIsSafeToShareBetweenThreads) {
    UserDefaults defaults(file, logger);
    std::atomic<int> notified = 0;
    defaults.addObserver([&](std::string_view) { ++notified; });
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&defaults, t] {
                for (int i = 0; i < 25; ++i) {
                    defaults.set("k" + std::to_string(t), i);
                    // Reads another thread's key while that thread is writing it.
                    static_cast<void>(defaults.integer("k" + std::to_string((t + 1) % 4)));
                }
            });
        }
    }
    EXPECT_EQ(notified.load(), 100);
    EXPECT_EQ(UserDefaults(file, logger).integer("k3"), 24);
}

}  // namespace
}  // namespace parlo
