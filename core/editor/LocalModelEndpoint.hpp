#ifndef PARLO_CORE_EDITOR_LOCALMODELENDPOINT_HPP
#define PARLO_CORE_EDITOR_LOCALMODELENDPOINT_HPP

#include <optional>
#include <string>
#include <string_view>

namespace parlo {

// Where a language-model server listens: an http or https base URL such as
// "http://127.0.0.1:8080/v1", under which the server offers "models" and "chat/completions".
class LocalModelEndpoint {
  public:
    // nullopt unless the text (surrounding white space ignored) is an absolute http or https URL
    // with a host.
    static std::optional<LocalModelEndpoint> parse(std::string_view url);

    // The base URL joined with a path below it: url("models") = ".../v1/models".
    std::string url(std::string_view path) const;
    // The host name or address, for log lines; never the user name or password of the URL.
    const std::string& host() const { return host_; }
    // localhost, 127.0.0.0/8 or ::1: traffic that never leaves this computer.
    bool isLoopback() const { return loopback_; }
    bool isEncrypted() const { return encrypted_; }

  private:
    LocalModelEndpoint(std::string base, std::string host, bool loopback, bool encrypted);

    std::string base_;
    std::string host_;
    bool loopback_;
    bool encrypted_;
};

}  // namespace parlo

#endif
