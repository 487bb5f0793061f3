// `parlo transcribe` as a process, on files it refuses: it says why, exits 1, and writes nothing.

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tests/client/TestClientPath.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

// The exit status, or -1 when the process could not be run or did not exit normally, and all of
// its standard error.
struct Finished {
    int status;
    std::string err;
};

// Runs `parlo transcribe FILE -o OUTPUT` with settings in `home`; standard output is dropped.
Finished transcribe(const test::TempDir& home, const std::filesystem::path& file,
                    const std::filesystem::path& output) {
    const std::string command = "XDG_CONFIG_HOME='" + (home / "config").string() +
                                "' XDG_DATA_HOME='" + (home / "data").string() + "' '" +
                                test::kParloPath + "' transcribe '" + file.string() + "' -o '" +
                                output.string() + "' 2>&1 >/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {-1, {}};
    }
    std::string err;
    std::array<char, 4096> buffer{};
    while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        err.append(buffer.data(), read);
    }
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

// The playlist names only itself, so following it would never end. It is refused as an unreadable
// file, with its format named, and no output file is created.
TEST(TranscribeRefusal, APlaylistThatNamesItselfIsNotFollowed) {
    test::TempDir home;
    std::ofstream(home / "loop.ffconcat") << "ffconcat version 1.0\nfile loop.ffconcat\n";
    const Finished finished = transcribe(home, home / "loop.ffconcat", home / "out.txt");
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.err,
              "Couldn't read the file (this Virtual concatenation script file is not an audio or "
              "video file Parlo can read).\n");
    EXPECT_FALSE(std::filesystem::exists(home / "out.txt"));
}

}  // namespace
}  // namespace parlo
