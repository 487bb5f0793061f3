#ifndef PARLO_CORE_EDITOR_MODELSERVERCONNECTION_HPP
#define PARLO_CORE_EDITOR_MODELSERVERCONNECTION_HPP

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/editor/LocalModelEndpoint.hpp"

namespace parlo {

// HTTP exchanges with one language-model server, over libcurl. Each call is one blocking request
// with its own handle, so calls may run on several threads at once. Redirects are not followed;
// a loopback endpoint is always reached directly, never through a proxy of the environment.
class ModelServerConnection {
  public:
    struct Response {
        long status = 0;
        std::string body;
    };

    // `apiKey`, when given, is sent as a bearer token; it appears nowhere else.
    ModelServerConnection(LocalModelEndpoint endpoint, std::optional<std::string> apiKey,
                          std::chrono::milliseconds connectTimeout);

    // Any HTTP status is a response. A transport failure, a timeout or an oversized answer
    // throws std::runtime_error with a readable reason.
    Response get(std::string_view path, std::chrono::milliseconds timeout) const;
    Response postJson(std::string_view path, std::string_view body,
                      std::chrono::milliseconds timeout) const;

    const LocalModelEndpoint& endpoint() const { return endpoint_; }

  private:
    Response perform(std::string_view path, const std::string* body,
                     std::chrono::milliseconds timeout) const;

    LocalModelEndpoint endpoint_;
    std::optional<std::string> apiKey_;
    std::chrono::milliseconds connectTimeout_;
};

}  // namespace parlo

#endif
