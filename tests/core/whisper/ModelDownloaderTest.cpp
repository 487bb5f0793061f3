/*
 * Exercises the model downloader against a local test host that serves a generated q5_0 model. The
 * cases are a full download with progress, resuming a cut transfer, a checksum mismatch, a missing
 * file, three concurrent downloads of one target, a stalling server and a body that is not a
 * model. It also checks the catalog's mapping from identifiers to file names and URLs. The fixture
 * computes the expected SHA-256 from a file written with the same spec. Each test checks which of
 * the target, its .part and its .lock remain. The host's ranges() list has one entry per request
 * (empty for a full request, bytes=... for a resume), which the tests use to count transfers.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/util/ReadFile.hpp"
#include "core/whisper/FileDigest.hpp"
#include "core/whisper/ModelDownloader.hpp"
#include "core/whisper/WhisperDownloadError.hpp"
#include "core/whisper/WhisperModelCatalog.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/tools/ModelHost.hpp"
#include "tests/tools/WhisperModelWriter.hpp"

namespace parlo {
namespace {

using test::ModelHost;

class ModelDownloaderTest : public testing::Test {
  protected:
    // model_ must be declared before host_, since members are built in declaration order and host_
    // is constructed from model_.
    ModelDownloaderTest()
        : model_(test::WhisperModelWriter::bytes(test::GeneratedModelSpec::small(GgmlType::q5_0))),
          host_(model_) {
        const auto path = dir_ / "reference.bin";
        test::WhisperModelWriter::write(path, test::GeneratedModelSpec::small(GgmlType::q5_0));
        // The digest comes from a second write of the same spec, so the tests rely on the writer
        // producing identical bytes each time.
        sha_ = sha256OfFile(path);
    }

    std::filesystem::path target() const { return dir_ / "models" / "ggml-test.bin"; }
    // The part and lock names append a suffix to the full target name rather than replacing its
    // extension.
    std::filesystem::path part() const { return target().string() + ".part"; }
    std::filesystem::path lockFile() const { return target().string() + ".lock"; }

    // lowSpeedSeconds limits how long the server may send nothing before the transfer fails, as
    // the stall test's message shows; attempts limits the tries.
    ModelDownloader downloader(long lowSpeedSeconds = 5, int attempts = 2) const {
        ModelDownloader::Options options;
        options.lowSpeedSeconds = lowSpeedSeconds;
        options.attempts = attempts;
        return ModelDownloader(options);
    }

    void download(const ModelDownloader& d, const ProgressSink& progress = {}) {
        // The target's directory may not exist yet, so it is created before each download.
        std::filesystem::create_directories(target().parent_path());
        d.download(host_.url(), target(), progress);
    }

    test::TempDir dir_;
    std::string model_;
    ModelHost host_;
    std::string sha_;
};

TEST_F(ModelDownloaderTest, DownloadsChecksTheAnnouncedChecksumAndReportsProgress) {
    host_.announce(sha_);
    // The paced behaviour is what lets the test expect at least one fraction strictly between 0
    // and 1.
    host_.setBehaviour(ModelHost::Behaviour::paced);
    std::vector<double> fractions;
    download(downloader(), [&](double f) { fractions.push_back(f); });

    EXPECT_EQ(readWholeFile(target()), model_);
    EXPECT_FALSE(std::filesystem::exists(part()));
    EXPECT_FALSE(std::filesystem::exists(lockFile()));
    // At least a start, an end and one value between; the fractions must never go backwards.
    ASSERT_GE(fractions.size(), 3u);
    EXPECT_EQ(fractions.front(), 0.0);
    EXPECT_EQ(fractions.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_TRUE(std::any_of(fractions.begin(), fractions.end(),
                            [](double f) { return f > 0.0 && f < 1.0; }));
}

TEST_F(ModelDownloaderTest, ResumesACutTransferWithARangeRequest) {
    host_.announce(sha_);
    host_.setBehaviour(ModelHost::Behaviour::cutFirstTransfer);
    download(downloader());

    EXPECT_EQ(readWholeFile(target()), model_);
    const auto ranges = host_.ranges();
    // Exactly two requests: the first has no Range header, the second resumes from the bytes kept
    // in the part file.
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], "");
    ASSERT_TRUE(ranges[1].rfind("bytes=", 0) == 0) << ranges[1];
    // Skip the six characters of "bytes=" and parse the offset, which must lie strictly inside the
    // model: some bytes arrived, some did not.
    const auto resumedAt = std::stoul(ranges[1].substr(6));
    EXPECT_GT(resumedAt, 0u);
    EXPECT_LT(resumedAt, model_.size());
}

TEST_F(ModelDownloaderTest, WrongChecksumLeavesNothingBehind) {
    // 64 hex characters that do not match the model; the mismatch must remove both the target and
    // the partial download.
    host_.announce(std::string(64, 'a'));
    EXPECT_THROW(download(downloader()), WhisperDownloadError);
    EXPECT_FALSE(std::filesystem::exists(target()));
    EXPECT_FALSE(std::filesystem::exists(part()));
}

TEST_F(ModelDownloaderTest, MissingFileIsAnError) {
    host_.setBehaviour(ModelHost::Behaviour::notFound);
    try {
        download(downloader());
        FAIL() << "no error";
    } catch (const WhisperDownloadError& error) {
        EXPECT_NE(std::string(error.what()).find("404"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(std::filesystem::exists(target()));
    // Nothing arrived: nothing is left behind.
    EXPECT_FALSE(std::filesystem::exists(part()));
    EXPECT_FALSE(std::filesystem::exists(lockFile()));
    EXPECT_EQ(host_.ranges().size(), 1u);  // not retried
}

// Three threads download the same target at once; the host must see a single request, with the
// other downloads finding the finished file.
TEST_F(ModelDownloaderTest, TwoDownloadsOfOneModelTakeTurnsAndTheSecondFindsTheFile) {
    host_.announce(sha_);
    host_.setBehaviour(ModelHost::Behaviour::paced);
    std::vector<std::thread> downloads;
    for (int i = 0; i < 3; ++i) {
        downloads.emplace_back([&] { download(downloader()); });
    }
    for (std::thread& d : downloads) {
        d.join();
    }
    EXPECT_EQ(readWholeFile(target()), model_);
    EXPECT_EQ(host_.ranges().size(), 1u);  // one transfer; the others waited and found the model
    EXPECT_FALSE(std::filesystem::exists(part()));
    EXPECT_FALSE(std::filesystem::exists(lockFile()));
}

TEST_F(ModelDownloaderTest, StallingServerTimesOutAndKeepsOnlyThePart) {
    host_.setBehaviour(ModelHost::Behaviour::stall);
    try {
        // One second of silence is allowed and only one attempt is made, so the stall ends in an
        // error with no retry.
        download(downloader(1, 1));
        FAIL() << "no error";
    } catch (const WhisperDownloadError& error) {
        EXPECT_NE(std::string(error.what()).find("sent nothing for 1 s"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(target()));
    // What arrived stays for a later resume, under a name that is never taken for a model.
    EXPECT_GT(std::filesystem::file_size(part()), 0u);
    EXPECT_EQ(host_.ranges().size(), 1u);

    // A later download from the normal host must resume from the kept part, so its last request
    // carries a Range header.
    host_.setBehaviour(ModelHost::Behaviour::normal);
    download(downloader(1));
    EXPECT_EQ(readWholeFile(target()), model_);
    EXPECT_TRUE(host_.ranges().back().rfind("bytes=", 0) == 0);
}

TEST(ModelDownloaderRejects, AFileThatIsNotAModel) {
    const test::TempDir dir;
    // 100000 bytes of 'x' with no checksum announced: the downloader must reject the content
    // itself and leave no files.
    ModelHost host(std::string(100000, 'x'));
    const auto target = dir / "ggml-test.bin";
    EXPECT_THROW(ModelDownloader().download(host.url(), target, {}), WhisperDownloadError);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(target.string() + ".part"));
}

TEST(WhisperModelCatalog, MapsIdentifiersToHubFiles) {
    EXPECT_EQ(WhisperModelCatalog::fileNameFor("openai_whisper-large-v3-turbo"),
              "ggml-large-v3-turbo-q5_0.bin");
    EXPECT_EQ(WhisperModelCatalog::fileNameFor("openai_whisper-large-v3"),
              "ggml-large-v3-q5_0.bin");
    EXPECT_EQ(WhisperModelCatalog::fileNameFor("openai_whisper-base.en"), "ggml-base.en.bin");
    EXPECT_EQ(WhisperModelCatalog::fileNameFor("ggml-tiny.en-q8_0.bin"), "ggml-tiny.en-q8_0.bin");
    // Refused: empty names, an identifier with no mapping, an empty model name, '..', path
    // separators, spaces, query characters and names without the ggml- prefix.
    for (const auto* bad : {"", "openai_whisper-tiny", "ggml-.bin", "ggml-../../x.bin",
                            "ggml-a/b.bin", "ggml-a b.bin", "ggml-a.bin?x=1", "model.bin"}) {
        EXPECT_EQ(WhisperModelCatalog::fileNameFor(bad), std::nullopt) << bad;
    }
    // urlFor joins base and file name directly, so the base must end with its slash.
    EXPECT_EQ(WhisperModelCatalog::urlFor("http://h/x/", "ggml-a.bin"), "http://h/x/ggml-a.bin");
    EXPECT_EQ(WhisperModelCatalog::urlFor(WhisperModelCatalog::kDefaultBaseURL, "ggml-base.en.bin"),
              "https://huggingface.co/ggerganov/whisper.cpp/resolve/main/ggml-base.en.bin");
}

}  // namespace
}  // namespace parlo
