#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/transcribe/FileTranscribeError.hpp"
#include "core/transcribe/FileTranscriber.hpp"
#include "tests/support/Fixtures.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {

void PrintTo(const FileTranscribeError& error, std::ostream* out) {
    *out << error.what();
}

namespace {

namespace fs = std::filesystem;

fs::path media(std::string_view name) {
    return test::fixture("transcribe", name);
}

double rms(const std::vector<float>& samples) {
    double sum = 0;
    for (const float s : samples) {
        sum += static_cast<double>(s) * s;
    }
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// Upward zero crossings per second in the middle half, away from codec priming and padding: the
// tone's frequency.
double frequency(const std::vector<float>& samples, double rate) {
    const std::size_t begin = samples.size() / 4;
    const std::size_t end = samples.size() * 3 / 4;
    int crossings = 0;
    for (std::size_t i = begin + 1; i < end; ++i) {
        crossings += samples[i - 1] < 0 && samples[i] >= 0 ? 1 : 0;
    }
    return crossings * rate / static_cast<double>(end - begin);
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

FileTranscribeError decodeError(const fs::path& path) {
    try {
        FileTranscriber::decodeToSamples(path, 16'000);
    } catch (const FileTranscribeError& error) {
        return error;
    }
    ADD_FAILURE() << path << " decoded without an error";
    return FileTranscribeError::noAudioTrack();
}

// Each fixture holds one second of a 440 Hz tone at amplitude 0.5 (level 0.354), whatever its
// container, codec, rate and channels; lossy codecs add some priming and padding.
TEST(DecodeToSamples, DecodesTheFirstAudioTrackToMonoAtTheRequestedRate) {
    struct Case {
        const char* file;
        double rate;
        double lengthTolerance;  // samples at `rate`
    };
    const std::vector<Case> cases = {
        {"tone-11k-stereo.wav", 16'000, 16},  {"tone-48k-mono.flac", 16'000, 16},
        {"tone-44k-stereo.mp3", 16'000, 900}, {"tone-48k-stereo.ogg", 16'000, 400},
        {"tone-video.mp4", 16'000, 1'200},    {"tone-48k-mono.flac", 8'000, 8},
        {"tone-11k-stereo.wav", 44'100, 40},
    };
    for (const Case& c : cases) {
        const std::vector<float> samples = FileTranscriber::decodeToSamples(media(c.file), c.rate);
        EXPECT_NEAR(static_cast<double>(samples.size()), c.rate, c.lengthTolerance) << c.file;
        EXPECT_NEAR(rms(samples), 0.5 / std::sqrt(2.0), 0.03) << c.file;
        EXPECT_NEAR(frequency(samples, c.rate), 440, 15) << c.file;
    }
}

TEST(DecodeToSamples, FilesWithoutAudioOrWithEmptyAudio) {
    EXPECT_EQ(decodeError(media("video-only.mp4")), FileTranscribeError::noAudioTrack());
    EXPECT_TRUE(FileTranscriber::decodeToSamples(media("empty.wav"), 16'000).empty());
}

TEST(DecodeToSamples, UnreadableFilesGiveFFmpegsReason) {
    test::TempDir dir;
    std::mt19937 random(7);
    std::string garbage(20'000, '\0');
    for (char& byte : garbage) {
        byte = static_cast<char>(random());
    }
    writeFile(dir / "garbage.mp3", garbage);
    writeFile(dir / "garbage.bin", garbage);
    writeFile(dir / "empty.m4a", "");

    struct Case {
        fs::path file;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {dir / "missing.wav", "No such file or directory"},
        {dir.path(), "Is a directory"},
        {dir / "empty.m4a", "Invalid data found when processing input"},
        {dir / "garbage.bin", "Invalid data found when processing input"},
        // Taken for MP3 by its name, then refused by the demuxer.
        {dir / "garbage.mp3", "Invalid argument"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeError(c.file), FileTranscribeError::unreadable(c.reason)) << c.file;
    }
}

// A file cut off midway gives the audio FFmpeg can still decode from it, or a clear error when
// the container cannot be opened without its end.
TEST(DecodeToSamples, TruncatedFilesGiveWhatCanBeDecodedOrAClearError) {
    test::TempDir dir;
    struct Case {
        const char* file;
        std::size_t fewest;  // samples at 16 kHz; the whole file has 16,000
        std::size_t most;
        const char* reason;  // when it cannot be read at all
    };
    const std::vector<Case> cases = {
        {"tone-11k-stereo.wav", 7'500, 8'500, nullptr},
        {"tone-44k-stereo.mp3", 6'000, 10'000, nullptr},
        {"tone-48k-mono.flac", 1'000, 8'000, nullptr},  // its later frames fail to decode
        {"tone-48k-stereo.ogg", 0, 0, "End of file"},   // its last page is read at opening
        {"tone-video.mp4", 0, 0, "Invalid data found when processing input"},  // index at the end
    };
    for (const Case& c : cases) {
        const std::string whole = readFile(media(c.file));
        const fs::path cut = dir / (std::string("cut-") + c.file);
        writeFile(cut, whole.substr(0, whole.size() / 2));
        if (c.reason != nullptr) {
            EXPECT_EQ(decodeError(cut), FileTranscribeError::unreadable(c.reason)) << c.file;
            continue;
        }
        const std::vector<float> samples = FileTranscriber::decodeToSamples(cut, 16'000);
        EXPECT_GE(samples.size(), c.fewest) << c.file;
        EXPECT_LE(samples.size(), c.most) << c.file;
        EXPECT_NEAR(rms(samples), 0.5 / std::sqrt(2.0), 0.05) << c.file;
    }
}

TEST(DecodeToSamples, RejectsAnUnusableRate) {
    for (const double rate : {0.0, -16'000.0, std::nan(""), 1e12}) {
        EXPECT_THROW(FileTranscriber::decodeToSamples(media("tone-11k-stereo.wav"), rate),
                     std::invalid_argument)
            << rate;
    }
}

}  // namespace
}  // namespace parlo
