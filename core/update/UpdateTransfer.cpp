/*
 * Downloads the update feed and archive with libcurl. perform checks the address, sets limits and
 * timeouts, and passes each body chunk to a consumer through Body::onData. It returns true when
 * the consumer stopped or the size limit was hit, and throws UpdateError for any other failure.
 * fetchFeed collects text up to the feed limit; download writes a new file and requires exactly
 * the announced length.
 */
#include "core/update/UpdateTransfer.hpp"

#include <array>
#include <cerrno>
#include <memory>

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include "core/editor/LocalModelEndpoint.hpp"
#include "core/update/UpdateError.hpp"
#include "core/util/UniqueFd.hpp"

namespace parlo {
namespace {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct Body {
    // Points at the caller's consumer, which outlives the transfer because perform blocks until
    // curl_easy_perform returns.
    const std::function<bool(std::string_view)>* consume = nullptr;
    bool stopped = false;

    static std::size_t onData(char* data, std::size_t size, std::size_t count, void* self) {
        auto& body = *static_cast<Body*>(self);
        if (!(*body.consume)(std::string_view(data, size * count))) {
            body.stopped = true;
            return 0;  // makes libcurl stop with a write error
        }
        return size * count;
    }
};

// Retries after a signal and after short writes; a failed or zero-byte write returns false.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

void UpdateTransfer::requireAllowedURL(std::string_view url) {
    const auto endpoint = LocalModelEndpoint::parse(url);
    if (!endpoint) {
        throw UpdateError("The update address is not a valid web address.");
    }
    if (!endpoint->isEncrypted() && !endpoint->isLoopback()) {
        throw UpdateError(
            "Parlo downloads updates only over https; the update address uses plain http.");
    }
}

bool UpdateTransfer::perform(const std::string& url, std::uint64_t largest,
                             const std::function<bool(std::string_view)>& consume) const {
    requireAllowedURL(url);
    const std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle) {
        throw UpdateError("Parlo could not start a download.");
    }
    CURL* const c = handle.get();
    std::array<char, CURL_ERROR_SIZE> error{};
    Body body{.consume = &consume};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects may only lead to https, so a loopback http address cannot be redirected to a
    // plain-http host.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    // A status of 400 or above becomes CURLE_HTTP_RETURNED_ERROR instead of an error page handed
    // to the consumer.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Parlo");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options_.connectSeconds);
    // Less than 1 byte per second for lowSpeedSeconds aborts the transfer, so a stalled server
    // cannot hang the update.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, options_.lowSpeedSeconds);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(largest));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error.data());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Body::onData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    if (LocalModelEndpoint::parse(url)->isLoopback()) {
        curl_easy_setopt(c, CURLOPT_NOPROXY, "*");  // this computer is reached directly
    }
    const CURLcode result = curl_easy_perform(c);
    // stopped is checked together with the result, because a stop makes curl report a write error
    // that must not be thrown as a network failure.
    if (result == CURLE_OK || body.stopped) {
        return body.stopped;  // a stop is the consumer's own decision, which it reports
    }
    if (result == CURLE_FILESIZE_EXCEEDED) {
        return true;  // announced before the body: the same as a consumer's stop for length
    }
    if (result == CURLE_HTTP_RETURNED_ERROR) {
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        throw UpdateError("The update server answered with HTTP status " + std::to_string(status) +
                          ".");
    }
    if (result == CURLE_PARTIAL_FILE) {
        throw UpdateError("The download was cut off before it was complete; nothing was changed.");
    }
    // Uses curl's specific message when it filled the buffer, otherwise the generic text for the
    // code.
    const std::string detail = error[0] != '\0' ? error.data() : curl_easy_strerror(result);
    throw UpdateError("The update server could not be reached (" + detail + ").");
}

std::string UpdateTransfer::fetchFeed(const std::string& url) const {
    std::string text;
    // With a limit of 1000, chunks of 600 and 500 bytes stop at the second, since 1100 exceeds it,
    // and perform returns true.
    const bool tooLarge = perform(url, options_.largestFeed, [&](std::string_view piece) {
        if (text.size() + piece.size() > options_.largestFeed) {
            return false;
        }
        text.append(piece);
        return true;
    });
    if (tooLarge) {
        throw UpdateError("The update feed is too large to be a feed.");
    }
    return text;
}

void UpdateTransfer::download(const std::string& url, const std::filesystem::path& target,
                              std::uint64_t length, const ProgressSink& progress) const {
    const UniqueFd file(
        ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file) {
        throw UpdateError("Parlo could not write the downloaded update to " + target.string() +
                          ".");
    }
    std::uint64_t received = 0;
    bool writeFailed = false;
    const bool stopped = perform(url, length, [&](std::string_view piece) {
        // Checked before writing, so the file never grows past length bytes.
        if (received + piece.size() > length) {
            return false;
        }
        if (!writeAll(file.get(), piece)) {
            writeFailed = true;
            return false;
        }
        received += piece.size();
        if (progress) {
            progress(static_cast<double>(received) / static_cast<double>(length));
        }
        return true;
    });
    if (writeFailed) {
        throw UpdateError("Parlo could not write the downloaded update (is the disk full?).");
    }
    // A body shorter than announced fails here even when curl saw it end normally.
    if (stopped || received != length) {
        throw UpdateError("The downloaded update does not have the length the feed announced (" +
                          std::to_string(length) + " bytes); it was not installed.");
    }
}

}  // namespace parlo
