/*
 * Drives WhisperEngine against a loopback ModelHost that serves a generated model, and checks when
 * the engine touches the disk and the network. Each fixture builds a fresh temp folder, host and
 * settings file, and points the engine's download base at the host. Requests are counted through
 * host_.ranges(), which gains one entry per request. The tests cover empty audio, prepare with
 * progress, a download started by transcribe itself, concurrent callers, a model already on disk,
 * damaged files set aside under numbered names, and bad identifiers or base addresses. Two
 * standalone tests check segment joining and the storage folder.
 */
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings/UserDefaults.hpp"
#include "core/stt/STTError.hpp"
#include "core/stt/WhisperEngine.hpp"
#include "core/util/CapturingLogger.hpp"
#include "core/util/ReadFile.hpp"
#include "core/whisper/WhisperDownloadError.hpp"
#include "core/whisper/WhisperModelError.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/tools/ModelHost.hpp"
#include "tests/tools/TestAudio.hpp"
#include "tests/tools/WhisperModelWriter.hpp"

namespace parlo {
namespace {

using test::ModelHost;

// The engine over a loopback model host: the setting whisperModelBaseURL points at it and the
// identifier "ggml-test.bin" names its file.
class WhisperEngineTest : public testing::Test {
  protected:
    // The host serves the bytes of a small q8_0 model. The settings file sits in the new temp
    // folder, so each test starts without saved settings.
    WhisperEngineTest()
        : host_(test::WhisperModelWriter::bytes(test::GeneratedModelSpec::small(GgmlType::q8_0))),
          settings_(dir_ / "defaults.json", logger_) {
        settings_.set("whisperModelBaseURL", host_.baseURL());
    }

    WhisperEngine engine(std::string name = "ggml-test.bin") {
        WhisperEngine::Options options;
        options.modelFolder = folder();
        // With one attempt, a host set to fail makes the download fail at once, and each call adds
        // exactly one request.
        options.download.attempts = 1;
        options.transcription.threads = 2;
        return WhisperEngine(std::move(name), settings_, options);
    }
    std::filesystem::path folder() const { return dir_ / "whisper-models"; }
    std::filesystem::path modelFile() const { return folder() / "ggml-test.bin"; }

    // Members are built in declaration order, so dir_ and logger_ must stay above settings_, which
    // is constructed from both.
    test::TempDir dir_;
    ModelHost host_;
    CapturingLogger logger_;
    UserDefaults settings_;
};

TEST_F(WhisperEngineTest, NoAudioThrowsBeforeTouchingDiskOrNetwork) {
    auto e = engine();
    try {
        // Empty audio must be rejected before the engine creates its model folder or contacts the
        // host, as the two checks below confirm.
        e.transcribe({});
        FAIL() << "no error";
    } catch (const STTError& error) {
        EXPECT_EQ(error, STTError::noAudio());
    }
    EXPECT_FALSE(std::filesystem::exists(folder()));
    EXPECT_TRUE(host_.ranges().empty());
}

TEST_F(WhisperEngineTest, PrepareDownloadsWithProgressThenTranscribesWithoutFetchingAgain) {
    auto e = engine();
    std::vector<double> progress;
    e.prepare([&](double f) { progress.push_back(f); });
    ASSERT_TRUE(std::filesystem::exists(modelFile()));
    ASSERT_FALSE(progress.empty());
    // Progress starts at exactly 0.0 and ends at exactly 1.0.
    EXPECT_EQ(progress.front(), 0.0);
    EXPECT_EQ(progress.back(), 1.0);

    const Transcript transcript = e.transcribe(test::TestAudio::speech());
    // The weights are random, so only the shape of the text is checked: no word list, and no
    // doubled spaces from joining segments.
    EXPECT_TRUE(transcript.words.empty());
    EXPECT_EQ(transcript.text.find("  "), std::string::npos);
    // Transcribing reuses the prepared model, so the host has still seen only one request.
    EXPECT_EQ(host_.ranges().size(), 1u);

    // Preparing a loaded engine only reports that it is ready.
    progress.clear();
    e.prepare([&](double f) { progress.push_back(f); });
    EXPECT_EQ(progress, std::vector<double>{1.0});
}

TEST_F(WhisperEngineTest, TranscribeDownloadsByItselfAndAFailedDownloadIsRetriedNextTime) {
    host_.setBehaviour(ModelHost::Behaviour::notFound);
    auto e = engine();
    const auto speech = test::TestAudio::speech();
    EXPECT_THROW(e.transcribe(speech), WhisperDownloadError);
    // A failed download throws and leaves no model file behind, so the next call fetches again
    // instead of loading a partial file.
    EXPECT_FALSE(std::filesystem::exists(modelFile()));

    host_.setBehaviour(ModelHost::Behaviour::normal);
    EXPECT_NO_THROW(e.transcribe(speech));
    // Two requests: the failed one and the retry.
    EXPECT_EQ(host_.ranges().size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(modelFile()));
}

TEST_F(WhisperEngineTest, OverlappingTranscriptionsShareOnePipelineAndOneDownload) {
    // The paced host slows the download, so the second call arrives while the first is still
    // fetching.
    host_.setBehaviour(ModelHost::Behaviour::paced);
    auto e = engine();
    const auto speech = test::TestAudio::speech();
    auto first = std::async(std::launch::async, [&] { return e.transcribe(speech); });
    auto second = std::async(std::launch::async, [&] { return e.transcribe(speech); });
    EXPECT_EQ(first.get(), second.get());  // the same recording gives the same text
    EXPECT_EQ(host_.ranges().size(), 1u);
}

TEST_F(WhisperEngineTest, ModelAlreadyOnDiskIsUsedWithoutNetwork) {
    std::filesystem::create_directories(folder());
    test::WhisperModelWriter::write(modelFile(), test::GeneratedModelSpec::small(GgmlType::f16));
    // Any network use would now fail, so success shows that the f16 file on disk was loaded as it
    // is.
    settings_.set("whisperModelBaseURL", "http://127.0.0.1:9/unreachable");
    auto e = engine();
    std::vector<double> progress;
    e.prepare([&](double f) { progress.push_back(f); });
    EXPECT_EQ(progress, std::vector<double>{1.0});
    EXPECT_NO_THROW(e.transcribe(test::TestAudio::speech()));
    EXPECT_TRUE(host_.ranges().empty());
}

TEST_F(WhisperEngineTest, DamagedModelOnDiskIsReportedAndSetAsideForAFreshDownload) {
    std::filesystem::create_directories(folder());
    std::ofstream(modelFile()) << "not a model";
    auto e = engine();
    EXPECT_THROW(e.prepare({}), WhisperModelError);
    // The unreadable file is renamed with a .damaged suffix before the error propagates, so the
    // next prepare finds no model and downloads a fresh one.
    EXPECT_TRUE(std::filesystem::exists(modelFile().string() + ".damaged"));
    e.prepare({});
    EXPECT_EQ(host_.ranges().size(), 1u);

    // A second damaged copy is kept beside the first, not over it.
    std::filesystem::remove(modelFile());
    std::ofstream(modelFile()) << "damaged again";
    auto again = engine();
    EXPECT_THROW(again.prepare({}), WhisperModelError);
    // The first set-aside copy keeps its contents, and the newer one takes the -2 suffix.
    EXPECT_EQ(readWholeFile(modelFile().string() + ".damaged"), "not a model");
    EXPECT_EQ(readWholeFile(modelFile().string() + ".damaged-2"), "damaged again");
}

TEST_F(WhisperEngineTest, UnknownIdentifierOrBadBaseAddress) {
    auto unknown = engine("openai_whisper-unknown");
    try {
        unknown.prepare({});
        FAIL() << "no error";
    } catch (const STTError& error) {
        // An unknown identifier is reported as modelNotInstalled, not as a WhisperDownloadError.
        EXPECT_EQ(error, STTError::modelNotInstalled());
    }
    // A file URL as base address is refused with a download error.
    settings_.set("whisperModelBaseURL", "file:///etc");
    auto e = engine();
    EXPECT_THROW(e.prepare({}), WhisperDownloadError);
}

TEST(WhisperEngineText, JoinsSegmentsWithSingleSpaces) {
    EXPECT_EQ(WhisperEngine::joinSegments({"Hello there.", "How are you?"}),
              "Hello there. How are you?");
    // No segments join to the empty string.
    EXPECT_EQ(WhisperEngine::joinSegments({}), "");
}

TEST(WhisperEngineFolder, ModelFolderIsBelowTheApplicationDataFolder) {
    // The folder follows XDG_DATA_HOME, set here for this test only, with the application folder
    // and whisper-models appended.
    const test::ScopedEnvironment dataHome("XDG_DATA_HOME", "/tmp/parlo-data");
    EXPECT_EQ(WhisperEngine::modelStorageFolder(),
              std::filesystem::path("/tmp/parlo-data/org.parlo.Parlo/whisper-models"));
}

}  // namespace
}  // namespace parlo
