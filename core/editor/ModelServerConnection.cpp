/*
 * Runs one blocking HTTP request per call, each with a fresh libcurl easy handle. get sends no
 * body and postJson sends a JSON body; both go through perform. perform builds the headers,
 * applies the timeouts and the proxy and redirect rules, and collects the answer up to a size cap.
 * It turns transport failures into std::runtime_error. Calls share only the endpoint, the key and
 * the connect timeout, none of which change after construction.
 */
#include "core/editor/ModelServerConnection.hpp"

#include <array>
#include <memory>
#include <stdexcept>
#include <utility>

#include <curl/curl.h>

namespace parlo {
namespace {

// An answer larger than this is not a chat reply; stop reading instead of filling memory.
constexpr std::size_t maximumAnswerBytes = 16 * 1024 * 1024;

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

struct Collected {
    std::string body;
    bool tooLarge = false;
};

// libcurl's write callback, which receives size times count bytes per call. It refuses a chunk
// that would push the body past 16 MiB and sets tooLarge, so perform can report the size instead
// of a bare write error.
std::size_t collectBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& collected = *static_cast<Collected*>(user);
    const std::size_t bytes = size * count;
    if (collected.body.size() + bytes > maximumAnswerBytes) {
        collected.tooLarge = true;
        return 0;  // makes libcurl stop with a write error
    }
    collected.body.append(data, bytes);
    return bytes;
}

// On the first call the list is empty, and curl_slist_append starts a new one. If appending fails,
// the old list stays owned by `list`. The release comes before reset because appending to an
// existing list returns the same head pointer, and resetting to a pointer still owned would free
// that list.
void append(HeaderList& list, const std::string& header) {
    curl_slist* extended = curl_slist_append(list.get(), header.c_str());
    if (extended == nullptr) {
        throw std::bad_alloc();
    }
    static_cast<void>(list.release());
    list.reset(extended);
}

}  // namespace

ModelServerConnection::ModelServerConnection(LocalModelEndpoint endpoint,
                                             std::optional<std::string> apiKey,
                                             std::chrono::milliseconds connectTimeout)
    : endpoint_(std::move(endpoint)), apiKey_(std::move(apiKey)), connectTimeout_(connectTimeout) {}

ModelServerConnection::Response ModelServerConnection::get(
    std::string_view path, std::chrono::milliseconds timeout) const {
    return perform(path, nullptr, timeout);
}

ModelServerConnection::Response ModelServerConnection::postJson(
    std::string_view path, std::string_view body, std::chrono::milliseconds timeout) const {
    // perform tells a POST from a GET by a non-null body pointer. The body is therefore held in a
    // std::string that lives until perform returns.
    const std::string copy(body);
    return perform(path, &copy, timeout);
}

ModelServerConnection::Response ModelServerConnection::perform(
    std::string_view path, const std::string* body, std::chrono::milliseconds timeout) const {
    const std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle) {
        throw std::runtime_error("cannot start an HTTP request");
    }
    CURL* const curl = handle.get();
    const std::string url = endpoint_.url(path);
    Collected collected;
    std::array<char, CURL_ERROR_SIZE> error{};

    HeaderList headers;
    append(headers, "Accept: application/json");
    if (body != nullptr) {
        append(headers, "Content-Type: application/json");
    }
    if (apiKey_) {
        append(headers, "Authorization: Bearer " + *apiKey_);
    }

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Without NOSIGNAL, libcurl may use signals for its timeouts, which does not work when
    // requests run on several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout_.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    if (endpoint_.isLoopback()) {
        // "*" exempts every host from the environment's proxy settings, so the loopback server is
        // contacted directly.
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error.data());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &collected);
    if (body != nullptr) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    }

    const CURLcode result = curl_easy_perform(curl);
    // This is checked before the result code. The refused chunk also makes curl_easy_perform fail
    // with a write error, and the size is the more useful reason.
    if (collected.tooLarge) {
        throw std::runtime_error("the model server's answer is larger than " +
                                 std::to_string(maximumAnswerBytes / (1024 * 1024)) + " MiB");
    }
    if (result != CURLE_OK) {
        // libcurl fills the error buffer only on some failures. When it is empty, the generic text
        // for the result code is used instead.
        const std::string detail = error[0] != '\0' ? error.data() : curl_easy_strerror(result);
        const std::string what = result == CURLE_OPERATION_TIMEDOUT
                                     ? "no answer in time from the model server at "
                                     : "cannot reach the model server at ";
        throw std::runtime_error(what + endpoint_.host() + ": " + detail);
    }
    Response response;
    // Reached only after a completed exchange. Any status, including a 3xx from an unfollowed
    // redirect or a 5xx, is returned for the caller to judge.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(collected.body);
    return response;
}

}  // namespace parlo
