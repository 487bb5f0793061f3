#ifndef PARLO_CORE_UPDATE_UPDATETRANSFER_HPP
#define PARLO_CORE_UPDATE_UPDATETRANSFER_HPP

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/util/ProgressSink.hpp"

namespace parlo {

// The updater's HTTP downloads, over libcurl: the feed into memory, an archive into a file.
// Only https is used, and plain http only for a loopback host (where nothing crosses a network);
// redirects may lead to https addresses only. Each call is one blocking request. Every failure
// throws UpdateError with a sentence for the user.
class UpdateTransfer {
  public:
    struct Options {
        long connectSeconds = 30;
        long lowSpeedSeconds = 60;  // a transfer below 1 byte/s for this long has stalled
        std::size_t largestFeed = 4 * 1024 * 1024;
    };

    UpdateTransfer() = default;
    explicit UpdateTransfer(Options options) : options_(options) {}

    // Throws UpdateError unless the address may be used (see above).
    static void requireAllowedURL(std::string_view url);

    std::string fetchFeed(const std::string& url) const;
    // Writes the body to `target` (created or emptied). Exactly `length` bytes must arrive: a
    // longer body is stopped at the first byte too many, a shorter or cut-off one is an error.
    // Reports fractions of `length` to `progress`.
    void download(const std::string& url, const std::filesystem::path& target, std::uint64_t length,
                  const ProgressSink& progress) const;

  private:
    // Calls `consume` with each piece of the body; a false answer stops the transfer. Returns
    // whether it stopped early: by `consume`, or because the server announced more than
    // `largest` bytes.
    bool perform(const std::string& url, std::uint64_t largest,
                 const std::function<bool(std::string_view)>& consume) const;

    Options options_;
};

}  // namespace parlo

#endif
