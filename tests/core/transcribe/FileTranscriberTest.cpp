/*
 * Tests that FileTranscriber::transcribe decodes a media file to 16 kHz samples and hands exactly
 * those samples to the engine. They also check that decode errors and empty audio stop the call
 * before the engine is reached. A recording engine stands in for speech recognition: it stores the
 * last samples it was given and counts its calls, so each test can compare them with a direct
 * decodeToSamples call.
 */
#include <vector>

#include <gtest/gtest.h>

#include "core/stt/STTError.hpp"
#include "core/transcribe/FileTranscribeError.hpp"
#include "core/transcribe/FileTranscriber.hpp"
#include "tests/support/Fixtures.hpp"

namespace parlo {
namespace {

// Records what it was given and answers with a fixed text.
class RecordingEngine final : public STTEngine {
  public:
    Transcript transcribe(std::span<const float> samples) override {
        // Copies the span into the vector, because the span's memory belongs to the caller and
        // need not outlive this call.
        received.assign(samples.begin(), samples.end());
        ++calls;
        return {"a tone", {}};
    }
    std::vector<float> received;
    int calls = 0;
};

TEST(FileTranscriber, HandsTheEngineTheTrackAt16kHz) {
    RecordingEngine engine;
    const auto file = test::fixture("transcribe", "tone-48k-mono.flac");
    EXPECT_EQ(FileTranscriber::transcribe(file, engine), (Transcript{"a tone", {}}));
    EXPECT_EQ(engine.received, FileTranscriber::decodeToSamples(file, 16'000));
}

TEST(FileTranscriber, EmptyAudioIsNoAudioAndDecodeErrorsPassThrough) {
    RecordingEngine engine;
    try {
        FileTranscriber::transcribe(test::fixture("transcribe", "empty.wav"), engine);
        ADD_FAILURE() << "no error";
    } catch (const STTError& error) {
        EXPECT_EQ(error, STTError::noAudio());
    }
    try {
        FileTranscriber::transcribe(test::fixture("transcribe", "video-only.mp4"), engine);
        ADD_FAILURE() << "no error";
    } catch (const FileTranscribeError& error) {
        EXPECT_EQ(error, FileTranscribeError::noAudioTrack());
    }
    // Both failures must come before the engine is reached, so neither call may count.
    EXPECT_EQ(engine.calls, 0);
}

}  // namespace
}  // namespace parlo
