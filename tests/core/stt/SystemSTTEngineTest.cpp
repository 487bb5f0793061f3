#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings/UserDefaults.hpp"
#include "core/stt/PocketSphinxDecoder.hpp"
#include "core/stt/STTError.hpp"
#include "core/stt/SystemSTTEngine.hpp"
#include "core/transcribe/FileTranscriber.hpp"
#include "core/util/CapturingLogger.hpp"
#include "tests/core/stt/WordErrorRate.hpp"
#include "tests/support/Fixtures.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {

void PrintTo(const STTError& error, std::ostream* out) {
    *out << error.what();
}

namespace {

namespace fs = std::filesystem;

// Measured: 10 word errors in the 38 words of the five fixture sentences (26 %), all in the
// first and third sentence. The bound leaves room for a few words, not for a broken decoder.
constexpr double maxWordErrorRate = 0.30;

std::vector<std::string> fixtureSentences() {
    std::ifstream in(test::fixture("stt", "sentences.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<float> spokenSentence(std::size_t number) {
    return FileTranscriber::decodeToSamples(
        test::fixture("stt", "sentence-" + std::to_string(number) + ".flac"), 16'000);
}

STTError errorOf(auto&& call) {
    try {
        call();
    } catch (const STTError& error) {
        return error;
    }
    ADD_FAILURE() << "no STTError";
    return STTError::unavailable();
}

class SystemSTTEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!PocketSphinxDecoder::isInstalled(SystemSTTEngine::defaultModelPath)) {
            GTEST_SKIP() << "needs the pocketsphinx-en-us package";
        }
    }

    // A model folder of our own, made of links to the installed model's files.
    fs::path linkedModel() {
        const fs::path installed(SystemSTTEngine::defaultModelPath);
        const fs::path folder = dir / "model";
        fs::create_directory(folder);
        for (const auto& part : {"en-us", "en-us.lm.bin", "cmudict-en-us.dict"}) {
            fs::create_symlink(installed / part, folder / part);
        }
        return folder;
    }

    test::TempDir dir;
    CapturingLogger logger;
    UserDefaults settings{dir / "defaults.json", logger};
    SystemSTTEngine engine{settings, logger};
};

TEST_F(SystemSTTEngineTest, RecognisesSpokenSentencesWithinTheMeasuredErrorRate) {
    std::vector<double> progress;
    engine.prepare([&](double fraction) { progress.push_back(fraction); });
    EXPECT_EQ(progress, std::vector<double>{1.0});

    const std::vector<std::string> sentences = fixtureSentences();
    ASSERT_EQ(sentences.size(), 5U);
    std::size_t errors = 0;
    std::size_t wordCount = 0;
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        const Transcript transcript = engine.transcribe(spokenSentence(i + 1));
        EXPECT_TRUE(transcript.words.empty());
        errors += test::wordErrors(sentences[i], transcript.text);
        wordCount += test::words(sentences[i]).size();
        std::cout << "  \"" << sentences[i] << "\" heard as \"" << transcript.text << "\"\n";
    }
    const double rate = static_cast<double>(errors) / static_cast<double>(wordCount);
    std::cout << "  word error rate " << rate << " (" << errors << " of " << wordCount << ")\n";
    EXPECT_LE(rate, maxWordErrorRate);
}

TEST_F(SystemSTTEngineTest, NoSamplesIsNoAudioBeforeTheModelIsLookedAt) {
    settings.set("pocketsphinxModelPath", (dir / "nowhere").string());
    EXPECT_EQ(errorOf([&] { engine.transcribe({}); }), STTError::noAudio());
    EXPECT_TRUE(logger.lines().empty());
}

TEST_F(SystemSTTEngineTest, TheModelPathSettingChoosesTheModelAndMissingFilesAreReported) {
    const fs::path model = linkedModel();
    settings.set("pocketsphinxModelPath", model.string());
    EXPECT_EQ(engine.modelPath(), model);
    engine.prepare({});
    EXPECT_EQ(engine.transcribe(spokenSentence(2)).text, "the weather is nice today");

    fs::remove(model / "en-us.lm.bin");
    std::vector<double> progress;
    EXPECT_EQ(errorOf([&] { engine.prepare([&](double f) { progress.push_back(f); }); }),
              STTError::modelNotInstalled());
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(errorOf([&] { engine.transcribe(spokenSentence(2)); }),
              STTError::modelNotInstalled());
    ASSERT_FALSE(logger.lines().empty());
    EXPECT_EQ(logger.lines().back(), "Speech model not found in " + model.string() +
                                         " — install the pocketsphinx-en-us package");

    settings.set("pocketsphinxModelPath", "");  // empty: the installed model again
    EXPECT_EQ(engine.modelPath(), fs::path(SystemSTTEngine::defaultModelPath));
    EXPECT_EQ(engine.transcribe(spokenSentence(2)).text, "the weather is nice today");
}

TEST_F(SystemSTTEngineTest, AModelThatCannotBeLoadedIsAnEngineFailure) {
    const fs::path model = linkedModel();
    fs::remove(model / "en-us.lm.bin");
    std::ofstream(model / "en-us.lm.bin") << "not a language model";
    settings.set("pocketsphinxModelPath", model.string());
    EXPECT_EQ(errorOf([&] { engine.transcribe(spokenSentence(2)); }).kind(),
              STTError::Kind::engineFailed);
}

TEST_F(SystemSTTEngineTest, CallsFromSeveralThreadsTakeTurns) {
    const std::vector<float> samples = spokenSentence(2);
    std::vector<std::string> heard(2);
    std::vector<std::thread> callers;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        callers.emplace_back([&, i] { heard[i] = engine.transcribe(samples).text; });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(heard, std::vector<std::string>(2, "the weather is nice today"));
}

}  // namespace
}  // namespace parlo
