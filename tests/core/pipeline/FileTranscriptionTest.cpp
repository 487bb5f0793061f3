/*
 * Runs FileTranscription::run on fixture media and checks the whole path: the audio is decoded and
 * handed to the speech engine, then optionally cleaned up by an editor. The fixture builds a
 * settings file in a temporary folder, a ShapeStore over it and a scripted engine whose answer is
 * the raw text every case expects. The tests check three things. The engine hears exactly the
 * decoded samples. Files with no audio fail before the engine runs. Every cleanup failure keeps
 * the raw transcript and reports why.
 */
#include <optional>

#include <gtest/gtest.h>

#include "core/pipeline/FileTranscription.hpp"
#include "core/stt/STTError.hpp"
#include "core/transcribe/FileTranscribeError.hpp"
#include "core/util/CapturingLogger.hpp"
#include "tests/support/Fixtures.hpp"
#include "tests/support/ScriptedAIEditor.hpp"
#include "tests/support/ScriptedSTTEngine.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

// Members are built in declaration order, so `dir` must precede `settings` (its path comes from
// `dir`) and `settings` must precede `shapes`.
class FileTranscriptionTest : public ::testing::Test {
  protected:
    // Resolves a file name inside the "transcribe" fixture set.
    std::filesystem::path media(const char* name) { return test::fixture("transcribe", name); }

    test::TempDir dir;
    CapturingLogger logger;
    UserDefaults settings{dir / "defaults.json", logger};
    ShapeStore shapes{settings};
    test::ScriptedSTTEngine engine{"the raw words"};
};

TEST_F(FileTranscriptionTest, DecodesTheFirstAudioTrackAt16kHzForTheEngine) {
    std::size_t heard = 0;
    // Replaces the scripted answer so the test can record how many samples the engine was given.
    engine.onTranscribe([&](std::span<const float> samples) {
        heard = samples.size();
        return Transcript{"the raw words", {}};
    });
    std::optional<std::size_t> decoded;
    // With no editor (nullptr) there is no cleanup, so `result.text` must equal the raw
    // transcript; the last argument receives the decoded sample count.
    const auto result = FileTranscription::run(media("tone-video.mp4"), engine, nullptr, shapes,
                                               [&](std::size_t count) { decoded = count; });
    EXPECT_EQ(result.text, "the raw words");
    EXPECT_EQ(result.transcript.text, "the raw words");
    ASSERT_TRUE(decoded);
    // Equal counts show the engine gets exactly the decoded samples, with none dropped or padded
    // on the way.
    EXPECT_EQ(heard, *decoded);
    // One second at 16 kHz is 16,000 samples; the tolerance of 400 allows 2.5% for decoder edges.
    EXPECT_NEAR(static_cast<double>(heard), 16'000.0, 400.0);  // one second of tone
}

TEST_F(FileTranscriptionTest, FilesWithoutSoundAreErrors) {
    // A file with no audio track fails at the file stage, with FileTranscribeError rather than an
    // engine error.
    EXPECT_THROW(FileTranscription::run(media("video-only.mp4"), engine, nullptr, shapes, {}),
                 FileTranscribeError);
    try {
        // A file that has a track but no samples gets past the file stage and fails as
        // STTError::noAudio.
        FileTranscription::run(media("empty.wav"), engine, nullptr, shapes, {});
        ADD_FAILURE() << "an empty track must not transcribe";
    } catch (const STTError& error) {
        EXPECT_EQ(error, STTError::noAudio());
    }
    // Neither failing file reached the engine.
    EXPECT_EQ(engine.transcriptions(), 0);
}

TEST_F(FileTranscriptionTest, CleanupUsesGenericWithoutPersonalizationAndNeverLosesTheText) {
    test::ScriptedAIEditor editor;
    struct Case {
        const char* name;
        std::function<std::string()> answer;  // throws for a failing model
        const char* text;
        std::optional<std::string> problem;
    };
    // 70 × "more " is 350 characters against the 13 of "the raw words", so the answer is far
    // longer than the transcript.
    std::string runaway;
    for (int i = 0; i < 70; ++i) {
        runaway += "more ";
    }
    // Reads the instruction the editor is sent, so the "echo" case can return it verbatim behind
    // "Sure. ".
    const std::string generic = shapes.shape("generic")->instruction;
    const std::vector<Case> cases{
        {"cleaned", [] { return std::string("The raw words."); }, "The raw words.", std::nullopt},
        {"empty answer", [] { return std::string(); }, "the raw words",
         "the language model gave an empty answer"},
        {"model fails", []() -> std::string { throw AIEditorError::modelFailed("timeout"); },
         "the raw words", "the language model failed: timeout"},
        {"no model", []() -> std::string { throw AIEditorError::unavailable(); }, "the raw words",
         "no local language model answered"},
        {"runaway", [&] { return runaway; }, "the raw words",
         "the language model's answer was unusable (far longer than the transcript, or its "
         "instructions repeated)"},
        {"echo", [&] { return "Sure. " + generic; }, "the raw words",
         "the language model's answer was unusable (far longer than the transcript, or its "
         "instructions repeated)"},
    };
    for (const Case& c : cases) {
        // Every call must see the raw transcript, the "generic" shape and empty personalization;
        // then the case's answer is returned or its error thrown.
        editor.onEdit = [&](const Transcript& transcript, const OutputShape& shape,
                            const Personalization& personalization) {
            EXPECT_EQ(transcript, (Transcript{"the raw words", {}}));
            EXPECT_EQ(shape.id, "generic");
            EXPECT_EQ(personalization, Personalization::empty());
            return c.answer();
        };
        // The same file is used for every case, so only the editor's answer varies.
        const auto result =
            FileTranscription::run(media("tone-48k-mono.flac"), engine, &editor, shapes, {});
        // `text` is the cleaned answer only when cleanup succeeds and the raw transcript
        // otherwise. `transcript.text` stays raw in every case, and `cleanupProblem` is set
        // exactly when the text fell back.
        EXPECT_EQ(result.text, c.text) << c.name;
        EXPECT_EQ(result.transcript.text, "the raw words") << c.name;
        EXPECT_EQ(result.cleanupProblem, c.problem) << c.name;
    }
}

}  // namespace
}  // namespace parlo
