/*
 * Downloads a model into a part file beside the target and moves it into place only after it
 * passes the checks. download takes a cross-process lock, then runs up to Options::attempts
 * libcurl transfers. Each transfer fills a Transfer through its header, body and progress
 * callbacks: the headers record entity tags and the Content-Range start, the first body chunk
 * decides whether to append or start over, and the progress callback aborts on a stall. Afterwards
 * an announced SHA-256 is compared, the file is loaded as a model, and it is renamed. The progress
 * fraction lives in download and is shared with the callbacks through a pointer.
 */
#include "core/whisper/ModelDownloader.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include "core/util/FileLock.hpp"
#include "core/util/UniqueFd.hpp"
#include "core/whisper/FileDigest.hpp"
#include "core/whisper/WhisperDownloadError.hpp"
#include "core/whisper/WhisperModel.hpp"
#include "core/whisper/WhisperModelError.hpp"

namespace parlo {
namespace {

// 16 << 30 bytes is 16 GiB; libcurl refuses a larger announced or received body.
constexpr curl_off_t kLargestModel = curl_off_t{16} << 30;  // far above the largest published

// Header names are matched case-insensitively through this. The cast to unsigned char keeps
// tolower defined for bytes above 127.
std::string lowercase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Header lines arrive with their CRLF, which this removes together with any other surrounding
// space.
std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// An entity tag that is a SHA-256: 64 hex digits, optionally weak (W/) and quoted.
std::optional<std::string> sha256FromEtag(std::string_view tag) {
    // For example, W/"ABC…" holding 64 hex digits gives those digits in lowercase. A tag of any
    // other length, such as 32 digits, gives nullopt, and then no digest check is made.
    tag = trim(tag);
    if (tag.starts_with("W/")) {
        tag.remove_prefix(2);
    }
    if (tag.size() >= 2 && tag.front() == '"' && tag.back() == '"') {
        tag = tag.substr(1, tag.size() - 2);
    }
    if (tag.size() != 64 || !std::all_of(tag.begin(), tag.end(),
                                         [](unsigned char c) { return std::isxdigit(c) != 0; })) {
        return std::nullopt;
    }
    return lowercase(tag);
}

// A size that cannot be read counts as 0, which makes the transfer start without a Range.
std::uint64_t sizeOf(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

void removeQuietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// One HTTP transfer into the part file, appending to what it holds when the server honours the
// range, starting over when it sends the whole file.
struct Transfer {
    // Not owned: the descriptor belongs to the UniqueFd in download's loop.
    int fd = -1;
    // The bytes the part file held when the request was made, or 0 once a 200 restarts it.
    std::uint64_t offset = 0;
    CURL* curl = nullptr;
    // Set by the first body chunk, after it has chosen between appending and restarting.
    bool decided = false;
    bool writeFailed = false;
    bool unexpectedRange = false;
    // Counts status lines, one per redirect hop. Only the first response's ETag is kept, while
    // X-Linked-Etag is kept from whichever response carries it last.
    int responses = 0;
    std::string linkedEtag;
    std::string firstEtag;
    // Reset at each status line, so a Content-Range seen on a redirect never applies to the final
    // response.
    std::optional<std::uint64_t> rangeStart;
    std::uint64_t received = 0;

    // Both pointers point to download's locals. A Transfer lives only for one loop iteration, so
    // they outlive it.
    const ProgressSink* progress = nullptr;
    double* reported = nullptr;

    // libcurl's own low-speed check averages over several seconds; this one notices at once
    // that nothing has arrived for the allowed time.
    std::chrono::steady_clock::duration stallLimit{};
    std::chrono::steady_clock::time_point lastArrival = std::chrono::steady_clock::now();
    curl_off_t lastAmount = 0;
    bool stalled = false;

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        const std::string_view line(data, size * count);
        if (line.starts_with("HTTP/")) {
            ++t.responses;
            t.rangeStart.reset();
            return line.size();
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            return line.size();
        }
        const std::string name = lowercase(trim(line.substr(0, colon)));
        const std::string_view value = trim(line.substr(colon + 1));
        if (name == "x-linked-etag") {
            t.linkedEtag = value;
        } else if (name == "etag" && t.responses == 1) {
            t.firstEtag = value;
        } else if (name == "content-range" && value.starts_with("bytes ")) {
            std::uint64_t start = 0;
            std::string_view digits = value.substr(6);
            std::size_t i = 0;
            for (; i < digits.size() && std::isdigit(static_cast<unsigned char>(digits[i])); ++i) {
                start = start * 10 + static_cast<std::uint64_t>(digits[i] - '0');
            }
            if (i > 0) {
                t.rangeStart = start;
            }
        }
        return line.size();
    }

    // Returning anything other than length makes libcurl end the transfer with a write error. With
    // CURLOPT_FAILONERROR set, error statuses end the transfer before any body reaches this
    // callback.
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        const std::size_t length = size * count;
        if (!t.decided) {
            long status = 0;
            curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
            // The descriptor was opened at position 0 without O_APPEND, so the seek puts new bytes
            // after those already held. A 206 starting anywhere else, or any other status, stops
            // the transfer.
            if (status == 206 && t.rangeStart == t.offset) {
                ::lseek(t.fd, static_cast<off_t>(t.offset), SEEK_SET);
            } else if (status == 200) {
                t.offset = 0;  // the whole file comes again
                if (::ftruncate(t.fd, 0) != 0 || ::lseek(t.fd, 0, SEEK_SET) != 0) {
                    t.writeFailed = true;
                    return 0;
                }
            } else {
                t.unexpectedRange = true;  // stop rather than mix the bytes
                return 0;
            }
            t.decided = true;
        }
        std::size_t done = 0;
        // write may store only part of the chunk, or be interrupted before storing anything; both
        // cases loop.
        while (done < length) {
            const ssize_t written = ::write(t.fd, data + done, length - done);
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                t.writeFailed = true;
                return 0;
            }
            done += static_cast<std::size_t>(written);
        }
        t.received += length;
        return length;
    }

    // libcurl calls this regularly even while no bytes arrive, which is what lets the stall check
    // run. Returning 1 aborts the transfer.
    static int onProgress(void* self, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
        auto& t = *static_cast<Transfer*>(self);
        const auto moment = std::chrono::steady_clock::now();
        if (now != t.lastAmount) {
            t.lastAmount = now;
            t.lastArrival = moment;
        } else if (moment - t.lastArrival > t.stallLimit) {
            t.stalled = true;
            return 1;  // abort the transfer
        }
        // For a 206, total counts only the remaining bytes, so the offset is added to both sides.
        // With 600 MB held, 400 MB requested and 100 MB received, the fraction is 700 / 1000 =
        // 0.7. Calls are made only when the fraction has grown by at least 0.001.
        if (total > 0 && t.progress != nullptr && *t.progress) {
            const double base = static_cast<double>(t.decided ? t.offset : 0);
            const double fraction = std::min(
                1.0, (base + static_cast<double>(now)) / (base + static_cast<double>(total)));
            if (fraction >= *t.reported + 0.001) {
                *t.reported = fraction;
                (*t.progress)(fraction);
            }
        }
        return 0;
    }
};

// On every exit from download, deletes the part file if it exists and holds zero bytes. After a
// successful rename it no longer exists, so nothing happens.
struct RemoveIfEmpty {
    explicit RemoveIfEmpty(std::filesystem::path file) : path(std::move(file)) {}
    RemoveIfEmpty(const RemoveIfEmpty&) = delete;
    RemoveIfEmpty& operator=(const RemoveIfEmpty&) = delete;
    ~RemoveIfEmpty() {
        std::error_code ignored;
        if (std::filesystem::is_regular_file(path, ignored) &&
            std::filesystem::file_size(path, ignored) == 0) {
            std::filesystem::remove(path, ignored);
        }
    }

    std::filesystem::path path;
};

}  // namespace

ModelDownloader::ModelDownloader() : ModelDownloader(Options{}) {}

ModelDownloader::ModelDownloader(Options options) : options_(options) {}

void ModelDownloader::download(const std::string& url, const std::filesystem::path& target,
                               const ProgressSink& progress) const {
    // Serialises downloads of one model across processes; the lock file goes when this one ends.
    const FileLock lock(target.string() + ".lock", FileLock::Release::removeFile);
    // Shared with Transfer::onProgress. Both only raise it, so the reported fractions never
    // decrease.
    double reported = 0.0;
    const auto report = [&](double fraction) {
        if (progress && fraction >= reported) {
            reported = fraction;
            progress(fraction);
        }
    };
    // Checked only after the lock is held, so a download that finished while this one waited is
    // not repeated.
    if (std::filesystem::exists(target)) {
        report(1.0);  // another downloader finished it while we waited
        return;
    }
    report(0.0);
    const std::filesystem::path part = target.string() + ".part";
    // A transfer that failed before its first byte leaves nothing behind; a partial file stays
    // for the next attempt to resume.
    const RemoveIfEmpty leftover{part};
    // Kept across attempts: an attempt without the header leaves the earlier value, and a later
    // non-empty one replaces it.
    std::string announcedLinked, announcedFirst;

    for (int attempt = 1;; ++attempt) {
        // Opened without O_TRUNC, so the bytes of earlier calls and attempts remain for resuming.
        // Each attempt gets a fresh descriptor and a fresh curl handle.
        const UniqueFd fd(::open(part.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        if (!fd) {
            throw WhisperDownloadError("cannot write " + part.string() + ": " +
                                       std::generic_category().message(errno));
        }
        Transfer transfer;
        transfer.fd = fd.get();
        transfer.offset = sizeOf(part);
        transfer.progress = &progress;
        transfer.reported = &reported;
        transfer.stallLimit = std::chrono::seconds(options_.lowSpeedSeconds);

        const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                       &curl_easy_cleanup);
        if (!curl) {
            throw WhisperDownloadError("libcurl could not start");
        }
        transfer.curl = curl.get();
        // "N-" asks for byte N to the end. It is sent only when the part already holds bytes.
        const std::string range = std::to_string(transfer.offset) + "-";
        char errorText[CURL_ERROR_SIZE] = {};
        CURL* c = curl.get();
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        // An https URL may only be redirected to https; an http URL may go to either.
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR,
                         url.starts_with("https:") ? "https" : "http,https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
        // Keeps libcurl from using signals for its timeouts, which is needed when other threads
        // run.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_USERAGENT, "Parlo");
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options_.connectSeconds);
        // libcurl's own averaged low-speed check, kept beside the callback's immediate one.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, options_.lowSpeedSeconds);
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, kLargestModel);
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
        if (transfer.offset > 0) {
            curl_easy_setopt(c, CURLOPT_RANGE, range.c_str());
        }
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
        // Without this, libcurl never calls the progress callback, and the stall check would not
        // run.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

        const CURLcode result = curl_easy_perform(c);
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        if (!transfer.linkedEtag.empty()) {
            announcedLinked = transfer.linkedEtag;
        }
        if (!transfer.firstEtag.empty()) {
            announcedFirst = transfer.firstEtag;
        }
        // Success needs the first body chunk to have approved the offset. Only a request made from
        // offset 0 may succeed with no body at all, as a zero-length file does.
        if (result == CURLE_OK && (transfer.decided || transfer.offset == 0)) {
            break;
        }
        if (transfer.writeFailed) {
            throw WhisperDownloadError("cannot write " + part.string());
        }
        // A 416 means the offset is not inside the file any more, for example because the file
        // changed. The part is deleted and the next attempt starts from 0, still counting against
        // attempts.
        if ((status == 416 && transfer.offset > 0) || transfer.unexpectedRange) {
            removeQuietly(part);  // the part does not fit the file any more: start over
        } else if (result == CURLE_HTTP_RETURNED_ERROR) {
            throw WhisperDownloadError("the server answered " + std::to_string(status) + " for " +
                                       url);
        }
        // The message prefers the stall, then libcurl's detailed text, then the text for its
        // result code.
        if (attempt >= options_.attempts) {
            const std::string reason =
                transfer.stalled ? "the server sent nothing for " +
                                       std::to_string(options_.lowSpeedSeconds) + " s"
                : errorText[0] != '\0' ? std::string(errorText)
                                       : std::string(curl_easy_strerror(result));
            throw WhisperDownloadError(reason + " (" + url + ")");
        }
    }

    // X-Linked-Etag takes precedence over the first response's ETag.
    const auto announced =
        !announcedLinked.empty() ? sha256FromEtag(announcedLinked) : sha256FromEtag(announcedFirst);
    if (announced) {
        const std::string actual = sha256OfFile(part);
        if (actual != *announced) {
            removeQuietly(part);
            throw WhisperDownloadError("the file's SHA-256 is " + actual +
                                       ", the server announced " + *announced);
        }
    }
    try {
        // Loaded only as a check; the model is destroyed at the end of the try block.
        const WhisperModel model = WhisperModel::load(part);
    } catch (const WhisperModelError& error) {
        removeQuietly(part);
        throw WhisperDownloadError(std::string("the downloaded file is not usable: ") +
                                   error.what());
    }
    std::error_code error;
    // The part file sits in the same directory as the target, so the rename moves it in one step
    // without copying.
    std::filesystem::rename(part, target, error);
    if (error) {
        throw WhisperDownloadError("cannot move the model into place: " + error.message());
    }
    report(1.0);
}

}  // namespace parlo
