#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "core/util/ReadFile.hpp"
#include "core/whisper/FileDigest.hpp"
#include "core/whisper/ModelDownloader.hpp"
#include "core/whisper/WhisperDownloadError.hpp"
#include "core/whisper/WhisperModelCatalog.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/tools/WhisperModelWriter.hpp"

namespace parlo {
namespace {

// A model host on loopback. It serves one file at /models/ggml-test.bin with range support; what
// it announces and how it misbehaves is set per test.
class ModelHost {
  public:
    enum class Behaviour { normal, paced, cutFirstTransfer, stall, notFound };

    explicit ModelHost(std::string body) : body_(std::move(body)) {
        server_.Get("/models/ggml-test.bin",
                    [this](const httplib::Request& request, httplib::Response& response) {
                        serve(request, response);
                    });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~ModelHost() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        server_.stop();
        thread_.join();
    }

    std::string url() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/models/ggml-test.bin";
    }
    void setBehaviour(Behaviour b) { behaviour_ = b; }
    void announce(std::string linkedEtag) { linkedEtag_ = std::move(linkedEtag); }
    std::vector<std::string> ranges() {
        const std::lock_guard lock(mutex_);
        return ranges_;
    }

  private:
    void serve(const httplib::Request& request, httplib::Response& response) {
        const auto behaviour = behaviour_.load();
        const int transfer = transfers_++;
        {
            const std::lock_guard lock(mutex_);
            ranges_.push_back(request.get_header_value("Range"));
        }
        if (behaviour == Behaviour::notFound) {
            response.status = 404;
            return;
        }
        if (!linkedEtag_.empty()) {
            response.set_header("X-Linked-Etag", "\"" + linkedEtag_ + "\"");
        }
        // httplib answers a Range request itself (206, Content-Range) and asks the provider
        // for the bytes from the range's start.
        const bool cut = behaviour == Behaviour::cutFirstTransfer && transfer == 0;
        const bool stall = behaviour == Behaviour::stall;
        const bool paced = behaviour == Behaviour::paced;
        response.set_content_provider(
            body_.size(), "application/octet-stream",
            [this, cut, stall, paced](std::size_t offset, std::size_t length,
                                      httplib::DataSink& sink) {
                if ((cut || stall) && offset >= body_.size() / 2) {
                    if (stall) {  // hold the connection open without sending, until released
                        std::unique_lock lock(mutex_);
                        wake_.wait_for(lock, std::chrono::seconds(10),
                                       [this] { return stopping_; });
                    }
                    return false;  // drop the connection mid-file
                }
                if (paced) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                sink.write(body_.data() + offset, std::min<std::size_t>(32 * 1024, length));
                return true;
            });
    }

    std::string body_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::atomic<Behaviour> behaviour_{Behaviour::normal};
    std::atomic<int> transfers_{0};
    std::string linkedEtag_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::vector<std::string> ranges_;
};

class ModelDownloaderTest : public testing::Test {
  protected:
    ModelDownloaderTest()
        : model_(test::WhisperModelWriter::bytes(test::GeneratedModelSpec::small(GgmlType::q5_0))),
          host_(model_) {
        const auto path = dir_ / "reference.bin";
        test::WhisperModelWriter::write(path, test::GeneratedModelSpec::small(GgmlType::q5_0));
        sha_ = sha256OfFile(path);
    }

    std::filesystem::path target() const { return dir_ / "models" / "ggml-test.bin"; }
    std::filesystem::path part() const { return target().string() + ".part"; }

    ModelDownloader downloader(long lowSpeedSeconds = 5, int attempts = 2) const {
        ModelDownloader::Options options;
        options.lowSpeedSeconds = lowSpeedSeconds;
        options.attempts = attempts;
        return ModelDownloader(options);
    }

    void download(const ModelDownloader& d, const ProgressSink& progress = {}) {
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
    host_.setBehaviour(ModelHost::Behaviour::paced);
    std::vector<double> fractions;
    download(downloader(), [&](double f) { fractions.push_back(f); });

    EXPECT_EQ(readWholeFile(target()), model_);
    EXPECT_FALSE(std::filesystem::exists(part()));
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
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], "");
    ASSERT_TRUE(ranges[1].rfind("bytes=", 0) == 0) << ranges[1];
    const auto resumedAt = std::stoul(ranges[1].substr(6));
    EXPECT_GT(resumedAt, 0u);
    EXPECT_LT(resumedAt, model_.size());
}

TEST_F(ModelDownloaderTest, WrongChecksumLeavesNothingBehind) {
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
    EXPECT_EQ(host_.ranges().size(), 1u);  // not retried
}

TEST_F(ModelDownloaderTest, StallingServerTimesOutAndKeepsOnlyThePart) {
    host_.setBehaviour(ModelHost::Behaviour::stall);
    try {
        download(downloader(1, 1));
        FAIL() << "no error";
    } catch (const WhisperDownloadError& error) {
        EXPECT_NE(std::string(error.what()).find("sent nothing for 1 s"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(target()));
    // What arrived stays for a later resume, under a name that is never taken for a model.
    EXPECT_GT(std::filesystem::file_size(part()), 0u);
    EXPECT_EQ(host_.ranges().size(), 1u);

    host_.setBehaviour(ModelHost::Behaviour::normal);
    download(downloader(1));
    EXPECT_EQ(readWholeFile(target()), model_);
    EXPECT_TRUE(host_.ranges().back().rfind("bytes=", 0) == 0);
}

TEST(ModelDownloaderRejects, AFileThatIsNotAModel) {
    const test::TempDir dir;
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
    for (const auto* bad : {"", "openai_whisper-tiny", "ggml-.bin", "ggml-../../x.bin",
                            "ggml-a/b.bin", "ggml-a b.bin", "ggml-a.bin?x=1", "model.bin"}) {
        EXPECT_EQ(WhisperModelCatalog::fileNameFor(bad), std::nullopt) << bad;
    }
    EXPECT_EQ(WhisperModelCatalog::urlFor("http://h/x/", "ggml-a.bin"), "http://h/x/ggml-a.bin");
    EXPECT_EQ(WhisperModelCatalog::urlFor(WhisperModelCatalog::kDefaultBaseURL, "ggml-base.en.bin"),
              "https://huggingface.co/ggerganov/whisper.cpp/resolve/main/ggml-base.en.bin");
}

}  // namespace
}  // namespace parlo
