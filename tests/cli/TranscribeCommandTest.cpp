// `parlo transcribe` with the real decoder and PocketSphinx of this machine.

#include <fstream>
#include <source_location>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cli/CommandLine.hpp"
#include "core/settings/UserDefaults.hpp"
#include "core/util/CapturingLogger.hpp"
#include "core/util/ReadFile.hpp"
#include "tests/client/TestClientPath.hpp"
#include "tests/core/editor/FakeModelServer.hpp"
#include "tests/support/Fixtures.hpp"
#include "tests/support/InMemorySecretStore.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// samples/ at the top of the source tree, found from this file's own place in it.
const std::filesystem::path sample =
    std::filesystem::path(std::source_location::current().file_name())
        .parent_path()
        .parent_path()
        .parent_path() /
    "samples/call-me-back.flac";
// The text the sample gives, as each successful run is expected to print it, followed by one
// newline.
constexpr const char* sampleWords = "the weather is nice today can you call me back in ten minutes";

// Runs the transcribe command in this process, with settings and data kept under a temporary
// directory and both output streams captured.
class TranscribeCommandTest : public ::testing::Test {
  protected:
    // The exit status and everything the command wrote to each stream.
    struct Outcome {
        int status;
        std::string out;
        std::string err;
    };

    // Tests pass only the command's own arguments; "transcribe" is put in front here, and every
    // call builds a fresh environment.
    Outcome run(std::vector<std::string_view> arguments) {
        std::ostringstream out;
        std::ostringstream err;
        TranscribeCommand::Environment environment;
        environment.paths = paths;
        // Each call to this factory makes a new, empty store, so no secret carries over from one
        // run to the next.
        environment.secrets = [] { return std::make_unique<test::InMemorySecretStore>(); };
        environment.logger = logger;
        environment.executable = test::kParloPath;
        arguments.insert(arguments.begin(), "transcribe");
        const int status = CommandLine(out, err, {}, environment).run(arguments);
        return {status, out.str(), err.str()};
    }

    // Writes straight into the settings file that the next run reads.
    void setting(std::string_view key, SettingsValue value) {
        UserDefaults(paths.settingsFile(), *logger).set(key, std::move(value));
    }

    test::TempDir dir;
    // Keeps the configuration and data of every run inside this test's temporary directory.
    XdgPaths paths{dir / "config", dir / "data"};
    std::shared_ptr<CapturingLogger> logger = std::make_shared<CapturingLogger>();
};

TEST_F(TranscribeCommandTest, PrintsTheWordsOfTheShippedSample) {
    // A missing sample fails here, not as a confusing transcript.
    ASSERT_TRUE(std::filesystem::exists(sample));
    const auto outcome = run({sample.c_str()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, std::string(sampleWords) + "\n");
    // A file this short gets no line on standard error saying how long it is; compare the
    // 31-second hum below.
    EXPECT_EQ(outcome.err, "");
}

TEST_F(TranscribeCommandTest, WritesTheTextToAFileWhenAsked) {
    // 0666 with umask 027 removed gives 0640, the mode checked below. The old mask is put back
    // right after the run.
    const mode_t mask = ::umask(027);
    // The out folder does not exist yet; the run creates it.
    const auto outcome = run({sample.c_str(), "-o", (dir / "out/transcript.txt").c_str()});
    ::umask(mask);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(readWholeFile(dir / "out/transcript.txt"), std::string(sampleWords) + "\n");
    struct stat info {};
    ASSERT_EQ(::stat((dir / "out/transcript.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640U);

    // A write that still fails at the end loses nothing: the text goes to standard output.
    const auto unwritable = run({sample.c_str(), "-o", "/proc/parlo-transcript.txt"});
    // Status 1 reports the failed write, yet the transcript still reaches standard output.
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_THAT(unwritable.err, HasSubstr("/proc/parlo-transcript.txt"));
    EXPECT_EQ(unwritable.out, std::string(sampleWords) + "\n");
}

// The input is named in four ways: plainly, through "." in the path, through a hard link and
// through a symbolic link. Every one is refused with status 2, and the input's bytes stay the
// same.
TEST_F(TranscribeCommandTest, TheInputIsNeverTheOutputWhateverItsSpelling) {
    const auto input = dir / "talk.flac";
    std::filesystem::copy_file(sample, input);
    std::filesystem::create_hard_link(input, dir / "hard.flac");
    std::filesystem::create_symlink(input, dir / "link.flac");
    const std::string before = readWholeFile(input);
    for (const std::string& output : {input.string(), (dir / "." / "talk.flac").string(),
                                      (dir / "hard.flac").string(), (dir / "link.flac").string()}) {
        const auto outcome = run({input.c_str(), "-o", output});
        EXPECT_EQ(outcome.status, 2) << output;
        EXPECT_THAT(outcome.err, HasSubstr("is the file being transcribed")) << output;
    }
    EXPECT_EQ(readWholeFile(input), before);
}

TEST_F(TranscribeCommandTest, AnExistingOutputKeepsWhatItIs) {
    // A regular file keeps its permissions.
    const auto kept = dir / "kept.txt";
    std::ofstream(kept) << "old";
    std::filesystem::permissions(kept, std::filesystem::perms(0640));
    // The file was given mode 0640 just above; replacing its contents must not change that mode.
    ASSERT_EQ(run({sample.c_str(), "-o", kept.c_str()}).status, 0);
    EXPECT_EQ(readWholeFile(kept), std::string(sampleWords) + "\n");
    EXPECT_EQ(std::filesystem::status(kept).permissions(), std::filesystem::perms(0640));

    // A link stays a link; its file gets the text.
    std::filesystem::create_symlink(kept, dir / "link.txt");
    // The link now points at a newly created regular file, and the text must go there while the
    // link itself stays in place.
    std::filesystem::remove(kept);
    std::ofstream(kept) << "old";
    ASSERT_EQ(run({sample.c_str(), "-o", (dir / "link.txt").c_str()}).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
    EXPECT_EQ(readWholeFile(kept), std::string(sampleWords) + "\n");

    // A device is written through, never replaced by a file.
    const auto outcome = run({sample.c_str(), "-o", "/dev/null"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// Each bad destination is refused before any transcribing starts, so standard output stays empty.
TEST_F(TranscribeCommandTest, ADestinationThatCannotBeWrittenIsFoundBeforeTheWork) {
    std::ofstream(dir / "plain.txt") << "a file, not a folder";
    struct Case {
        std::string output;
        int status;
        const char* message;
    };
    for (const Case& c : {
             // A trailing slash, or an existing directory, is a folder and gets status 2. A path
             // under a regular file, or a link into nowhere, gets status 1.
             Case{(dir / "newdir/").string(), 2, "is a folder"},
             Case{dir.path().string(), 2, "is a folder"},
             Case{(dir / "plain.txt/out.txt").string(), 1, "is not a folder"},
             Case{(dir / "dangling.txt").string(), 1, "a link to a file that does not exist"},
         }) {
        // Only the dangling case needs its link. It points into a folder that does not exist, and
        // the check at the end shows that folder was never created.
        if (c.output.ends_with("dangling.txt")) {
            std::filesystem::create_symlink(dir / "nowhere/x.txt", c.output);
        }
        const auto outcome = run({sample.c_str(), "-o", c.output});
        EXPECT_EQ(outcome.status, c.status) << c.output;
        EXPECT_THAT(outcome.err, HasSubstr(c.message)) << c.output;
        EXPECT_EQ(outcome.out, "") << c.output;  // nothing was transcribed
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "newdir"));
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
}

TEST_F(TranscribeCommandTest, AStandardOutputThatTakesNothingIsAFailure) {
    // A stream with no buffer sets badbit on every write, so nothing printed to it ever succeeds.
    std::ostream refusing(nullptr);  // as with `> /dev/full` or a closed descriptor
    std::ostringstream err;
    TranscribeCommand::Environment environment;
    environment.paths = paths;
    environment.logger = logger;
    environment.executable = test::kParloPath;
    const std::vector<std::string_view> arguments{"transcribe", sample.c_str()};
    EXPECT_EQ(CommandLine(refusing, err, {}, environment).run(arguments), 1);
    EXPECT_THAT(err.str(), HasSubstr("cannot write the text to standard output"));
}

// A 16 kHz mono 16-bit WAV of `seconds` of a quiet hum.
void writeHum(const std::filesystem::path& file, int seconds) {
    // One 16-bit sample per 1/16000 of a second. For 31 seconds that is 496000 samples, or 992000
    // data bytes.
    const std::uint32_t samples = 16'000U * static_cast<std::uint32_t>(seconds);
    std::ofstream out(file, std::ios::binary);
    const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // The RIFF size counts everything after these first 8 bytes: the other 36 header bytes plus
    // the data.
    u32(36 + samples * 2);
    out << "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);
    u32(16'000);
    // The byte rate is 16000 samples a second times 2 bytes a sample.
    u32(32'000);
    u16(2);
    u16(16);
    out << "data";
    u32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i) {
        // A square wave of ±300 that flips every 40 samples. Its period of 80 samples gives 200 Hz
        // at 16 kHz.
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>((i / 40) % 2 == 0 ? 300 : -300)));
    }
}

// At 31 seconds the run first says how much audio there is. The hum yields no words, so the run
// exits 1 and the earlier transcript stays untouched.
TEST_F(TranscribeCommandTest, LongFilesSayHowMuchAudioThereIsAndAHumIsNoSpeech) {
    writeHum(dir / "hum.wav", 31);
    std::ofstream(dir / "earlier.txt") << "an earlier transcript";
    const auto outcome = run({(dir / "hum.wav").c_str(), "-o", (dir / "earlier.txt").c_str()});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err,
              "Transcribing 0:31 of audio…\nparlo transcribe: no speech was "
              "recognised in " +
                  (dir / "hum.wav").string() + "\n");
    EXPECT_EQ(readWholeFile(dir / "earlier.txt"), "an earlier transcript");
}

TEST_F(TranscribeCommandTest, FailuresPrintTheUsersMessageAndExitNonZero) {
    struct Case {
        std::vector<std::string_view> arguments;
        const char* message;
    };
    const std::string videoOnly = test::fixture("transcribe", "video-only.mp4").string();
    const std::string empty = test::fixture("transcribe", "empty.wav").string();
    const std::string missing = (dir / "missing.wav").string();
    const Case cases[] = {
        {{videoOnly}, "That file has no audio track.\n"},
        {{empty}, "No audio was found in the file.\n"},
        {{missing}, "Couldn't read the file ("},
    };
    for (const Case& c : cases) {
        const auto outcome = run(c.arguments);
        EXPECT_EQ(outcome.status, 1) << c.message;
        EXPECT_EQ(outcome.out, "") << c.message;
        // StartsWith, because the message for a missing file goes on with the reason the read
        // failed.
        EXPECT_THAT(outcome.err, StartsWith(c.message));
    }
    // "pocketsphinx" is not an accepted engine name, so this is a usage error with status 2.
    const auto usage = run({"--engine", "pocketsphinx", sample.c_str()});
    EXPECT_EQ(usage.status, 2);
    EXPECT_THAT(usage.err, HasSubstr("Try 'parlo transcribe --help'"));
    // An unknown model is also a usage error, and the message lists the models that do exist.
    const auto model = run({sample.c_str(), "--engine", "whisper", "--model", "no-such-model"});
    EXPECT_EQ(model.status, 2);
    EXPECT_THAT(model.err, HasSubstr("the models are openai_whisper-large-v3-turbo"));
}

TEST_F(TranscribeCommandTest, ADamagedSpeechModelIsNamedInsteadOfEndingTheProcess) {
    const std::filesystem::path installed = "/usr/share/pocketsphinx/model/en-us";
    // The test needs the installed English model to link to; without it, the test is skipped.
    if (!std::filesystem::exists(installed / "en-us/mdef")) {
        GTEST_SKIP() << "needs the pocketsphinx-en-us package";
    }
    // Links to the installed model's files, but for an empty mdef.
    const auto model = dir / "model";
    // Every part of the model is a link into the installed copy, so the damaged copy costs no disk
    // space.
    std::filesystem::create_directories(model / "en-us");
    for (const auto* part : {"en-us.lm.bin", "cmudict-en-us.dict"}) {
        std::filesystem::create_symlink(installed / part, model / part);
    }
    for (const auto& entry : std::filesystem::directory_iterator(installed / "en-us")) {
        std::filesystem::create_symlink(entry.path(), model / "en-us" / entry.path().filename());
    }
    // The link is removed first. The empty mdef is then created here, instead of being written
    // through the link into the installed model.
    std::filesystem::remove(model / "en-us/mdef");
    std::ofstream(model / "en-us/mdef").flush();  // empty: PocketSphinx exits the process on it
    // The system engine reads its model from this setting. The error has to name the empty file
    // and the reason, while the process keeps running.
    setting("pocketsphinxModelPath", model.string());

    const auto outcome = run({sample.c_str(), "--engine", "system"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_THAT(outcome.err, StartsWith("The speech model file " + (model / "en-us/mdef").string() +
                                        " is damaged (Empty file: "));
}

TEST_F(TranscribeCommandTest, ADamagedSettingsFileIsReportedNotSilentlyDropped) {
    std::filesystem::create_directories(paths.settingsFile().parent_path());
    // A settings file cut off partway through its JSON.
    std::ofstream(paths.settingsFile()) << "{\"sttEngine\": \"whisper\",";  // cut off
    const auto outcome = run({sample.c_str()});
    // The run still succeeds with the default engine. Standard error says that the file did not
    // parse and where it was kept.
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_THAT(outcome.err, HasSubstr("does not parse"));
    EXPECT_THAT(outcome.err, HasSubstr("kept it as"));
    EXPECT_EQ(outcome.out, std::string(sampleWords) + "\n");
}

TEST_F(TranscribeCommandTest, TheEngineSettingIsUsedUnlessTheOptionSaysOtherwise) {
    setting("sttEngine", "whisper");
    setting("whisperModel", "no-such-model");
    // With no --engine option, the engine setting chooses Whisper, and the missing model is the
    // first error reported.
    EXPECT_THAT(run({sample.c_str()}).err, StartsWith("The speech model isn't installed yet"));
    EXPECT_EQ(run({sample.c_str(), "--engine", "system"}).out, std::string(sampleWords) + "\n");
}

TEST_F(TranscribeCommandTest, PolishAsksTheLocalModelAndKeepsTheTextWithoutOne) {
    test::FakeModelServer server;
    // The fake server answers every chat request with this polished text.
    server.answerContent("The weather is nice today. Can you call me back in ten minutes?");
    setting("aiEndpoint", server.baseURL());
    const auto polished = run({sample.c_str(), "--polish"});
    EXPECT_EQ(polished.status, 0) << polished.err;
    EXPECT_EQ(polished.out, "The weather is nice today. Can you call me back in ten minutes?\n");

    // Nothing listens on this port, so polishing is skipped. The raw text comes out with status 0,
    // and standard error says why.
    setting("aiEndpoint", "http://127.0.0.1:9/v1");  // nothing listens there
    const auto raw = run({sample.c_str(), "--polish"});
    EXPECT_EQ(raw.status, 0);
    EXPECT_EQ(raw.out, std::string(sampleWords) + "\n");
    EXPECT_THAT(raw.err, HasSubstr("No local language model is used (no server answers at "
                                   "http://127.0.0.1:9/v1)"));

    // A server that answers the list but refuses the chat: the raw text, and why.
    setting("aiEndpoint", server.baseURL());
    // The model list still answers, but the chat request is refused with 401. The raw text is
    // kept, and the error names the API key.
    server.answer({401, R"({"error":{"message":"Invalid API Key"}})"});
    const auto refused = run({sample.c_str(), "--polish"});
    EXPECT_EQ(refused.status, 0);
    EXPECT_EQ(refused.out, std::string(sampleWords) + "\n");
    EXPECT_THAT(refused.err, HasSubstr("the model server refused the API key"));
}

}  // namespace
}  // namespace parlo
