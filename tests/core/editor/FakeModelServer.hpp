#ifndef PARLO_TESTS_CORE_EDITOR_FAKEMODELSERVER_HPP
#define PARLO_TESTS_CORE_EDITOR_FAKEMODELSERVER_HPP

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <httplib.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "core/util/UniqueFd.hpp"

namespace parlo::test {

// A language-model server on 127.0.0.1 that answers the OpenAI-compatible API the way the local
// servers do: GET /v1/models lists the models, POST /v1/chat/completions answers from a script.
// Every chat request is recorded.
class FakeModelServer {
  public:
    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
    };
    struct Received {
        nlohmann::json body;  // null when the request was not JSON
        std::string authorization;
    };

    explicit FakeModelServer(std::string host = "127.0.0.1",
                             std::vector<std::string> models = {"local-model", "other-model"})
        : models_(std::move(models)) {
        server_.Get(
            "/v1/models", [this](const httplib::Request& request, httplib::Response& response) {
                const std::lock_guard guard(mutex_);
                ++modelListRequests_;
                modelAuthorization_ = request.get_header_value("Authorization");
                nlohmann::json data = nlohmann::json::array();
                for (const auto& id : models_) {
                    data.push_back({{"id", id}, {"object", "model"}, {"owned_by", "local"}});
                }
                response.status = modelListStatus_;
                response.set_content(modelListBody_.empty()
                                         ? nlohmann::json{{"object", "list"}, {"data", data}}.dump()
                                         : modelListBody_,
                                     "application/json");
            });
        server_.Post("/v1/chat/completions", [this](const httplib::Request& request,
                                                    httplib::Response& response) {
            Answer answer;
            {
                std::unique_lock lock(mutex_);
                received_.push_back({nlohmann::json::parse(request.body, nullptr, false),
                                     request.get_header_value("Authorization")});
                if (received_.back().body.is_discarded()) {
                    received_.back().body = nullptr;
                }
                // A held answer waits until the server is released or destroyed.
                released_.wait(lock, [this] { return !holding_; });
                if (!answers_.empty()) {
                    answer = std::move(answers_.front());
                    answers_.pop_front();
                } else {
                    answer.body = completion("ok");
                }
            }
            response.status = answer.status;
            response.set_content(answer.body, answer.contentType.c_str());
        });
        port_ = server_.bind_to_any_port(host);
        if (port_ <= 0) {
            throw std::runtime_error("cannot bind a loopback port");
        }
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop() before the server counts as running is ignored, and the join would then
        // wait for ever: a test that never calls the server ends at once.
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    ~FakeModelServer() {
        release();
        server_.stop();
        thread_.join();
    }
    FakeModelServer(const FakeModelServer&) = delete;
    FakeModelServer& operator=(const FakeModelServer&) = delete;

    // A chat-completions answer as llama.cpp's server and Ollama give it.
    static std::string completion(const std::string& content) {
        return nlohmann::json{
            {"id", "chatcmpl-1"},
            {"object", "chat.completion"},
            {"model", "local-model"},
            {"choices",
             {{{"index", 0},
               {"message", {{"role", "assistant"}, {"content", content}}},
               {"finish_reason", "stop"}}}},
            {"usage", {{"prompt_tokens", 10}, {"completion_tokens", 2}, {"total_tokens", 12}}},
        }
            .dump();
    }

    int port() const { return port_; }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1"; }

    void answer(Answer next) {
        const std::lock_guard guard(mutex_);
        answers_.push_back(std::move(next));
    }
    void answerContent(const std::string& content) { answer({200, completion(content)}); }
    void setModelList(int status, std::string body) {
        const std::lock_guard guard(mutex_);
        modelListStatus_ = status;
        modelListBody_ = std::move(body);
    }
    // Chat answers wait until release().
    void hold() {
        const std::lock_guard guard(mutex_);
        holding_ = true;
    }
    void release() {
        {
            const std::lock_guard guard(mutex_);
            holding_ = false;
        }
        released_.notify_all();
    }

    std::vector<Received> chats() const {
        const std::lock_guard guard(mutex_);
        return received_;
    }
    int modelListRequests() const {
        const std::lock_guard guard(mutex_);
        return modelListRequests_;
    }
    std::string modelListAuthorization() const {
        const std::lock_guard guard(mutex_);
        return modelAuthorization_;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::vector<std::string> models_;
    int modelListStatus_ = 200;
    std::string modelListBody_;
    std::string modelAuthorization_;
    int modelListRequests_ = 0;
    std::deque<Answer> answers_;
    std::vector<Received> received_;
    bool holding_ = false;
};

// A loopback port with nothing listening: connections to it are refused at once.
inline int closedLoopbackPort() {
    const UniqueFd socket(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (!socket || ::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot pick a loopback port");
    }
    return ntohs(address.sin_port);  // bound but never listening, then closed
}

// An IPv4 address of this computer that is not loopback, when it has one: it reaches a server
// bound to all interfaces the way a remote host would be addressed.
inline std::optional<std::string> nonLoopbackAddress() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return std::nullopt;
    }
    const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owned(list, &::freeifaddrs);
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if ((ntohl(address->sin_addr.s_addr) >> 24) == 127) {
            continue;
        }
        char text[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text)) != nullptr) {
            return std::string(text);
        }
    }
    return std::nullopt;
}

}  // namespace parlo::test

#endif
