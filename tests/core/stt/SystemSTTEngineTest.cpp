/*
 * Tests SystemSTTEngine, which recognises speech with PocketSphinx from the model folder named by
 * the "pocketsphinxModelPath" setting, or from the installed default when that setting is empty.
 * Each test gets a temporary folder, a UserDefaults file, a capturing logger and an engine built
 * from them. Every test is skipped when the default model is not installed. Model folders are
 * built from symbolic links to the installed files, with one file copied and damaged where needed,
 * and recorded FLAC sentences are decoded to 16 kHz samples. The tests cover accuracy, errors
 * raised and logged for missing or damaged files, recovery after a mend, and calls from two
 * threads.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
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
#include "tests/tools/SpeechModelCheckPath.hpp"

namespace parlo {

// Lets gtest print an STTError by its message when a comparison of errors fails.
void PrintTo(const STTError& error, std::ostream* out) {
    *out << error.what();
}

namespace {

namespace fs = std::filesystem;

// Measured: 10 word errors in the 38 words of the five fixture sentences (26 %), all in the
// first and third sentence. The bound leaves room for a few words, not for a broken decoder.
constexpr double maxWordErrorRate = 0.30;

std::vector<std::string> fixtureSentences() {
    // One reference sentence per line, in the order of sentence-1.flac, sentence-2.flac and so on.
    std::ifstream in(test::fixture("stt", "sentences.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<float> spokenSentence(std::size_t number) {
    // Samples come out at the 16,000 Hz rate that every transcribe call here is given.
    return FileTranscriber::decodeToSamples(
        test::fixture("stt", "sentence-" + std::to_string(number) + ".flac"), 16'000);
}

// Returns the STTError that call throws. If nothing is thrown, it records a failure and returns
// unavailable(), so the caller's comparison still has a value; other exceptions pass through.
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
        // GTEST_SKIP in SetUp skips the test body as well.
        if (!PocketSphinxDecoder::isInstalled(SystemSTTEngine::defaultModelPath)) {
            GTEST_SKIP() << "needs the pocketsphinx-en-us package";
        }
    }

    // A model folder of our own, made of links to the installed model's files.
    fs::path linkedModel() {
        const fs::path installed(SystemSTTEngine::defaultModelPath);
        const fs::path folder = dir / "model";
        fs::create_directory(folder);
        // en-us is linked as a whole directory here, so its files cannot be replaced one by one.
        for (const auto& part : {"en-us", "en-us.lm.bin", "cmudict-en-us.dict"}) {
            fs::create_symlink(installed / part, folder / part);
        }
        return folder;
    }

    test::TempDir dir;
    CapturingLogger logger;
    UserDefaults settings{dir / "defaults.json", logger};
    SystemSTTEngine engine{settings, logger, test::kSpeechModelCheckPath};
};

TEST_F(SystemSTTEngineTest, RecognisesSpokenSentencesWithinTheMeasuredErrorRate) {
    std::vector<double> progress;
    // A successful load reports progress once, at 1.0.
    engine.prepare([&](double fraction) { progress.push_back(fraction); });
    EXPECT_EQ(progress, std::vector<double>{1.0});

    const std::vector<std::string> sentences = fixtureSentences();
    ASSERT_EQ(sentences.size(), 5U);
    std::size_t errors = 0;
    std::size_t wordCount = 0;
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        const Transcript transcript = engine.transcribe(spokenSentence(i + 1));
        // This engine returns text only; its word list stays empty.
        EXPECT_TRUE(transcript.words.empty());
        errors += test::wordErrors(sentences[i], transcript.text);
        wordCount += test::words(sentences[i]).size();
        std::cout << "  \"" << sentences[i] << "\" heard as \"" << transcript.text << "\"\n";
    }
    // The rate pools all sentences: total errors over total reference words, for example 10 / 38 ≈
    // 0.26.
    const double rate = static_cast<double>(errors) / static_cast<double>(wordCount);
    std::cout << "  word error rate " << rate << " (" << errors << " of " << wordCount << ")\n";
    EXPECT_LE(rate, maxWordErrorRate);
}

TEST_F(SystemSTTEngineTest, NoSamplesIsNoAudioBeforeTheModelIsLookedAt) {
    // A folder that does not exist must not matter: empty samples fail as noAudio before the model
    // path is read, and nothing is logged.
    settings.set("pocketsphinxModelPath", (dir / "nowhere").string());
    EXPECT_EQ(errorOf([&] { engine.transcribe({}); }), STTError::noAudio());
    EXPECT_TRUE(logger.lines().empty());
}

TEST_F(SystemSTTEngineTest, TheModelPathSettingChoosesTheModelAndMissingFilesAreReported) {
    const fs::path model = linkedModel();
    settings.set("pocketsphinxModelPath", model.string());
    // modelPath follows the setting as soon as it changes.
    EXPECT_EQ(engine.modelPath(), model);
    engine.prepare({});
    EXPECT_EQ(engine.transcribe(spokenSentence(2)).text, "the weather is nice today");

    // After a successful load, removing one file makes the next prepare fail with
    // modelNotInstalled and report no progress. Transcribe fails the same way, so the files are
    // checked again on each call.
    fs::remove(model / "en-us.lm.bin");
    std::vector<double> progress;
    EXPECT_EQ(errorOf([&] { engine.prepare([&](double f) { progress.push_back(f); }); }),
              STTError::modelNotInstalled());
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(errorOf([&] { engine.transcribe(spokenSentence(2)); }),
              STTError::modelNotInstalled());
    ASSERT_FALSE(logger.lines().empty());
    // The log line names the folder and the package to install.
    EXPECT_EQ(logger.lines().back(), "Speech model not found in " + model.string() +
                                         " — install the pocketsphinx-en-us package");

    settings.set("pocketsphinxModelPath", "");  // empty: the installed model again
    EXPECT_EQ(engine.modelPath(), fs::path(SystemSTTEngine::defaultModelPath));
    EXPECT_EQ(engine.transcribe(spokenSentence(2)).text, "the weather is nice today");
}

// Truncate to zero bytes, cut to half, or overwrite the first 64 bytes with 0xFF.
enum class Damage { empty, half, garbledHead };

// A model folder of links to the installed model's files but one, `damaged`, a damaged copy.
fs::path modelWithDamagedFile(const fs::path& folder, const fs::path& damaged, Damage damage) {
    const fs::path installed(SystemSTTEngine::defaultModelPath);
    // en-us is a real directory here with each of its files linked separately, so one of them can
    // be replaced without touching the installed model.
    fs::create_directories(folder / "en-us");
    for (const auto& part : {"en-us.lm.bin", "cmudict-en-us.dict"}) {
        fs::create_symlink(installed / part, folder / part);
    }
    for (const auto& entry : fs::directory_iterator(installed / "en-us")) {
        fs::create_symlink(entry.path(), folder / "en-us" / entry.path().filename());
    }
    const fs::path file = folder / damaged;
    // The link is removed first: copy_file fails on an existing target, and writing through the
    // link would change the installed file.
    fs::remove(file);
    fs::copy_file(installed / damaged, file);
    const auto size = fs::file_size(file);
    if (damage == Damage::empty) {
        fs::resize_file(file, 0);
    } else if (damage == Damage::half) {
        fs::resize_file(file, size / 2);
    } else {
        // Opening for both reading and writing puts the stream at the start without truncating, so
        // the file keeps its size.
        std::fstream garble(file, std::ios::in | std::ios::out | std::ios::binary);
        garble << std::string(64, '\xff');
    }
    return folder;
}

// PocketSphinx ends the process on some of these (exit status 1, nothing said) and crashes on
// others; each must be an error naming the file while this process goes on.
TEST_F(SystemSTTEngineTest, ADamagedModelFileIsNamedAndTheProcessSurvives) {
    const struct {
        const char* file;
        Damage damage;
    } cases[] = {
        {"en-us/mdef", Damage::empty},                // the library exits
        {"en-us/mdef", Damage::half},                 // the library crashes
        {"en-us/means", Damage::garbledHead},         // exits
        {"en-us/variances", Damage::half},            // fails to load
        {"en-us/transition_matrices", Damage::half},  // exits
        {"en-us/sendump", Damage::empty},             // exits
        {"en-us/feat.params", Damage::empty},         // fails to load, blaming the densities
        {"en-us.lm.bin", Damage::half},
        {"en-us.lm.bin", Damage::garbledHead},
    };
    // Each case gets its own folder, model-1, model-2 and so on, so nothing left by an earlier
    // case is reused.
    int number = 0;
    for (const auto& c : cases) {
        // Damage is printed as its number: 0 empty, 1 half, 2 garbledHead.
        SCOPED_TRACE(std::string(c.file) + " damage " + std::to_string(static_cast<int>(c.damage)));
        const fs::path model =
            modelWithDamagedFile(dir / ("model-" + std::to_string(++number)), c.file, c.damage);
        settings.set("pocketsphinxModelPath", model.string());
        // Transcribe is called without prepare, so loading and checking the model happens inside
        // it.
        const STTError error = errorOf([&] { engine.transcribe(spokenSentence(2)); });
        EXPECT_EQ(error.kind(), STTError::Kind::modelDamaged);
        EXPECT_THAT(error.reason(),
                    ::testing::StartsWith("The speech model file " + (model / c.file).string() +
                                          " is damaged ("));
        ASSERT_FALSE(logger.lines().empty());
        EXPECT_EQ(logger.lines().back(), error.reason());
    }
    // The installed model still loads in this process.
    settings.set("pocketsphinxModelPath", "");
    EXPECT_EQ(engine.transcribe(spokenSentence(2)).text, "the weather is nice today");
}

TEST_F(SystemSTTEngineTest, AMendedModelIsCheckedAgainAndLoads) {
    const fs::path model = modelWithDamagedFile(dir / "model", "en-us/mdef", Damage::empty);
    settings.set("pocketsphinxModelPath", model.string());
    // The model cannot load while mdef is empty.
    EXPECT_EQ(errorOf([&] { engine.prepare({}); }).kind(), STTError::Kind::modelDamaged);

    // Mended: the changed file is looked at again and the model loads.
    fs::remove(model / "en-us/mdef");
    fs::create_symlink(fs::path(SystemSTTEngine::defaultModelPath) / "en-us/mdef",
                       model / "en-us/mdef");
    EXPECT_EQ(engine.transcribe(spokenSentence(2)).text, "the weather is nice today");
}

TEST_F(SystemSTTEngineTest, CallsFromSeveralThreadsTakeTurns) {
    const std::vector<float> samples = spokenSentence(2);
    std::vector<std::string> heard(2);
    std::vector<std::thread> callers;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        // Each thread writes only its own slot in heard, so the vector needs no lock; both must
        // hear the whole sentence.
        callers.emplace_back([&, i] { heard[i] = engine.transcribe(samples).text; });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(heard, std::vector<std::string>(2, "the weather is nice today"));
}

}  // namespace
}  // namespace parlo
