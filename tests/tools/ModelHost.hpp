#ifndef PARLO_TESTS_TOOLS_MODELHOST_HPP
#define PARLO_TESTS_TOOLS_MODELHOST_HPP

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

namespace parlo::test {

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
        // A stop() before the server counts as running is ignored, and the join would then
        // wait for ever: a test that never calls the server ends at once.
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

    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/models"; }
    std::string url() const { return baseURL() + "/ggml-test.bin"; }
    void setBehaviour(Behaviour b) { behaviour_ = b; }
    void announce(std::string linkedEtag) { linkedEtag_ = std::move(linkedEtag); }
    // The Range header of every request so far ("" when none).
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

}  // namespace parlo::test

#endif
