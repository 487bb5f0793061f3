/*
 * Turns a server address typed by the user into a LocalModelEndpoint, using libcurl's URL parser.
 * parse trims the text, accepts only http or https with a host, drops any query, fragment and
 * trailing slashes, and marks the host as loopback or not. That mark comes only from the literal
 * host text and never from name resolution. url then joins the normalised base with a request
 * path.
 */
#include "core/editor/LocalModelEndpoint.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include <arpa/inet.h>
#include <curl/curl.h>

#include "core/util/UnicodeText.hpp"

namespace parlo {
namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlStringDeleter {
    void operator()(char* text) const { curl_free(text); }
};

// Copies one part out of the parsed URL and frees libcurl's buffer. A part that libcurl reports as
// absent, or fails to return, comes back as nullopt.
std::optional<std::string> urlPart(CURLU* url, CURLUPart part) {
    char* raw = nullptr;
    if (curl_url_get(url, part, &raw, 0) != CURLUE_OK || raw == nullptr) {
        return std::nullopt;
    }
    const std::unique_ptr<char, CurlStringDeleter> owned(raw);
    return std::string(owned.get());
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Only literal loopback addresses and the name "localhost" count; any other name could resolve
// anywhere.
bool isLoopbackHost(const std::string& host) {
    if (equalsIgnoringAsciiCase(host, "localhost")) {
        return true;
    }
    std::array<unsigned char, 16> address{};
    if (inet_pton(AF_INET, host.c_str(), address.data()) == 1) {
        return address[0] == 127;
    }
    if (inet_pton(AF_INET6, host.c_str(), address.data()) == 1) {
        constexpr std::array<unsigned char, 16> loopback6{0, 0, 0, 0, 0, 0, 0, 0,
                                                          0, 0, 0, 0, 0, 0, 0, 1};
        const bool v4Mapped = std::all_of(address.begin(), address.begin() + 10,
                                          [](unsigned char b) { return b == 0; }) &&
                              address[10] == 0xFF && address[11] == 0xFF;
        return address == loopback6 || (v4Mapped && address[12] == 127);
    }
    return false;
}

}  // namespace

LocalModelEndpoint::LocalModelEndpoint(std::string base, std::string host, bool loopback,
                                       bool encrypted)
    : base_(std::move(base)), host_(std::move(host)), loopback_(loopback), encrypted_(encrypted) {}

std::optional<LocalModelEndpoint> LocalModelEndpoint::parse(std::string_view text) {
    const std::string trimmed(UnicodeText::trimWhitespace(text));
    if (trimmed.empty()) {
        return std::nullopt;
    }
    const std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, trimmed.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    const auto scheme = urlPart(url.get(), CURLUPART_SCHEME);
    auto host = urlPart(url.get(), CURLUPART_HOST);
    if (!scheme || (*scheme != "http" && *scheme != "https") || !host || host->empty()) {
        return std::nullopt;
    }
    // A base URL has no query or fragment; requests append their own path.
    curl_url_set(url.get(), CURLUPART_QUERY, nullptr, 0);
    curl_url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0);
    auto base = urlPart(url.get(), CURLUPART_URL);
    if (!base) {
        return std::nullopt;
    }
    while (!base->empty() && base->back() == '/') {
        base->pop_back();
    }
    // libcurl returns an IPv6 host in brackets, as "[::1]". inet_pton needs "::1", and host()
    // reports the host without the brackets.
    if (host->size() > 2 && host->front() == '[' && host->back() == ']') {
        *host = host->substr(1, host->size() - 2);
    }
    const bool loopback = isLoopbackHost(*host);
    return LocalModelEndpoint(std::move(*base), std::move(*host), loopback, *scheme == "https");
}

// The path is appended as given. parse has already removed trailing slashes from the base, so a
// path without a leading "/" yields exactly one separator.
std::string LocalModelEndpoint::url(std::string_view path) const {
    std::string joined = base_;
    joined += '/';
    joined += path;
    return joined;
}

}  // namespace parlo
