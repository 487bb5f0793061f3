/*
 * Serves an update feed and one archive over HTTP on a free loopback port for updater tests, with
 * the server running on its own thread for the object's lifetime. Tests replace the feed and
 * archive text under a mutex while requests may be in flight, and each request works on a copy. A
 * cut flag makes the archive response stop at half its length while still announcing the full
 * size, so clients see a truncated download.
 */
#ifndef PARLO_TESTS_CORE_UPDATE_UPDATEFEEDSERVER_HPP
#define PARLO_TESTS_CORE_UPDATE_UPDATEFEEDSERVER_HPP

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include <httplib.h>

namespace parlo::test {

// A publisher's update site on loopback: the feed at /appcast.xml and one archive at
// /parlo.tar.gz, which it can also cut off halfway while announcing its whole length.
class UpdateFeedServer {
  public:
    UpdateFeedServer() {
        server_.Get("/appcast.xml", [this](const httplib::Request&, httplib::Response& response) {
            const std::lock_guard lock(mutex_);
            response.set_content(feed_, "application/rss+xml");
        });
        server_.Get("/parlo.tar.gz", [this](const httplib::Request&, httplib::Response& response) {
            std::string archive;
            {
                const std::lock_guard lock(mutex_);
                // Copied under the lock, so the provider below streams a stable copy even if
                // setArchive runs meanwhile.
                archive = archive_;
            }
            const bool cut = cutArchive_.load();
            response.set_content_provider(
                archive.size(), "application/gzip",
                [archive, cut](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    // For a 1,000-byte archive with cut set, end is 500: chunks stop there
                    // although the announced length stays 1,000.
                    const std::size_t end = cut ? archive.size() / 2 : archive.size();
                    if (offset >= end) {
                        return false;  // drop the connection mid-file
                    }
                    sink.write(archive.data() + offset,
                               std::min({length, end - offset, std::size_t{4096}}));
                    return true;
                });
        });
        // Binds to a free port that the system chooses; url reads it back from port_.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits until the server is listening, so the first request in a test cannot race the
        // server's start.
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~UpdateFeedServer() {
        server_.stop();
        thread_.join();
    }
    UpdateFeedServer(const UpdateFeedServer&) = delete;
    UpdateFeedServer& operator=(const UpdateFeedServer&) = delete;

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void setFeed(std::string feed) {
        const std::lock_guard lock(mutex_);
        feed_ = std::move(feed);
    }
    void setArchive(std::string archive) {
        const std::lock_guard lock(mutex_);
        archive_ = std::move(archive);
    }
    void cutArchiveHalfway() { cutArchive_ = true; }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::string feed_;
    std::string archive_;
    std::atomic<bool> cutArchive_{false};
};

}  // namespace parlo::test

#endif
