// What a file cannot make the decoder do, whatever it claims: read other files or formats, decode
// without end, or wait without end.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/transcribe/FileTranscribeError.hpp"
#include "core/transcribe/FileTranscriber.hpp"
#include "core/transcribe/MediaDecoder.hpp"
#include "tests/support/FifoWriter.hpp"
#include "tests/support/Fixtures.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WavBytes.hpp"

namespace parlo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

template <typename Decode>
std::string reasonOf(Decode&& decode) {
    try {
        decode();
    } catch (const FileTranscribeError& error) {
        EXPECT_EQ(error.kind(), FileTranscribeError::Kind::unreadable);
        return error.reason();
    }
    return "(decoded without an error)";
}

std::string transcriptionReason(const fs::path& file) {
    return reasonOf([&] { FileTranscriber::decodeToSamples(file, 16'000); });
}

// A 130 KB WAV whose header says 1 Hz: 36 hours of audio by its own account.
std::string oneHertzWav() {
    const std::string data(130'000, '\x40');
    return test::wavHeader(1, 1, 8, static_cast<std::uint32_t>(data.size())) + data;
}

// Playlists and scripts name other files (themselves, files elsewhere, other protocols) and
// live playlists wait for more: none of them is an audio or video file, so none is followed.
TEST(BoundedDecode, PlaylistsAndOtherFormatsAreRefusedBeforeAnythingTheyNameIsRead) {
    test::TempDir dir;
    fs::copy_file(test::fixture("transcribe", "tone-11k-stereo.wav"), dir / "tone.wav");
    const std::string hls =
        "this Apple HTTP Live Streaming file is not an audio or video file "
        "Parlo can read";
    const std::string concat =
        "this Virtual concatenation script file is not an audio or video "
        "file Parlo can read";
    struct Case {
        const char* name;
        std::string text;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"self.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nself.m3u8\n#EXT-X-ENDLIST\n",
         hls},
        {"live.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\ntone.wav\n", hls},
        {"outside.m3u8",
         "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n/etc/passwd\n#EXTINF:1,\n../secret.wav\n"
         "#EXTINF:1,\nfile:///etc/hostname\n#EXT-X-ENDLIST\n",
         hls},
        {"here.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\ntone.wav\n#EXT-X-ENDLIST\n",
         hls},
        {"self.ffconcat", "ffconcat version 1.0\nfile self.ffconcat\n", concat},
        {"tone.ffconcat", "ffconcat version 1.0\nfile tone.wav\nfile ../elsewhere.wav\n", concat},
        {"stream.sdp",
         "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=x\nc=IN IP4 127.0.0.1\nt=0 0\n"
         "m=audio 5004 RTP/AVP 0\n",
         "this SDP file is not an audio or video file Parlo can read"},
        {"picture.png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x02\0\0\0"s,
         "this piped png sequence file is not an audio or video file Parlo can read"},
    };
    for (const Case& c : cases) {
        writeFile(dir / c.name, c.text);
        EXPECT_EQ(transcriptionReason(dir / c.name), c.reason) << c.name;
    }
}

TEST(BoundedDecode, AudioLongerThanTheLimitStopsAtTheLimitWhateverTheHeaderClaims) {
    test::TempDir dir;
    writeFile(dir / "one-hertz.wav", oneHertzWav());
    // File transcription's own limit, reached cheaply at an output rate of 1 Hz.
    EXPECT_EQ(reasonOf([&] { FileTranscriber::decodeToSamples(dir / "one-hertz.wav", 1.0); }),
              "its audio is longer than 3 hours, the most Parlo reads from one file");
    // At 16 kHz the same file would be 8 GB of samples; a smaller limit stops it within that.
    const MediaLimits minute{60s, 5s};
    EXPECT_EQ(reasonOf([&] { MediaDecoder(dir / "one-hertz.wav", minute).decodeAll(16'000); }),
              "its audio is longer than 1 minute, the most Parlo reads from one file");
    // Just under the limit decodes in full.
    const std::string data(59, '\x40');
    writeFile(dir / "under.wav", test::wavHeader(1, 1, 8, 59) + data);
    EXPECT_NEAR(
        static_cast<double>(MediaDecoder(dir / "under.wav", minute).decodeAll(16'000).size()),
        59.0 * 16'000, 16'000);
}

// Converting from megahertz costs seconds per second of audio (the fuzzer found 3.9 MHz).
TEST(BoundedDecode, ASampleRateAboveAnyAudioIsRefused) {
    test::TempDir dir;
    for (const std::uint32_t rate : {768'001u, 3'877'649u, 2'147'483'647u}) {
        writeFile(dir / "fast.wav",
                  test::wavHeader(rate, 2, 16, 4'000) + std::string(4'000, '\x11'));
        EXPECT_EQ(transcriptionReason(dir / "fast.wav"),
                  "its sample rate of " + std::to_string(rate) +
                      " Hz is above that of any audio (768 kHz)");
    }
    // 768 kHz itself is read: 10,000 frames are 13 ms.
    writeFile(dir / "fastest.wav",
              test::wavHeader(768'000, 2, 16, 40'000) + std::string(40'000, '\x11'));
    EXPECT_NEAR(
        static_cast<double>(FileTranscriber::decodeToSamples(dir / "fastest.wav", 16'000).size()),
        208, 10);
}

// A FIFO is read as it comes: an endless one stops at the duration limit, a silent one (with or
// without a writer, before or after its first bytes) at the stall limit.
TEST(BoundedDecode, AFifoThatNeverEndsOrFallsSilentIsGivenUpOn) {
    test::TempDir dir;
    const MediaLimits limits{2s, 1s};
    const std::string header = test::wavHeader(16'000, 1, 16, 0xFFFFFFFF);
    const std::string stalled = "no data arrived for 1 second";
    struct Case {
        const char* name;
        bool writer;
        std::string head;
        bool endless;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"endless", true, header, true,
         "its audio is longer than 2 seconds, the most Parlo reads from one file"},
        {"no-writer", false, "", false, stalled},
        {"silent-writer", true, "", false, stalled},
        {"stops-midway", true, header + std::string(32'000, '\x01'), false, stalled},
    };
    for (const Case& c : cases) {
        const fs::path fifo = dir / c.name;
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::unique_ptr<test::FifoWriter> writer;
        if (c.writer) {
            writer = std::make_unique<test::FifoWriter>(fifo, c.head, c.endless);
        }
        EXPECT_EQ(reasonOf([&] { MediaDecoder(fifo, limits).decodeAll(16'000); }), c.reason)
            << c.name;
    }
}

}  // namespace
}  // namespace parlo
