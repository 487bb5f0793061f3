#ifndef PARLO_CORE_UPDATE_UPDATECHECKRESULT_HPP
#define PARLO_CORE_UPDATE_UPDATECHECKRESULT_HPP

#include <optional>
#include <string>

#include "core/update/AppcastItem.hpp"
#include "core/update/Installation.hpp"

namespace parlo {

// What one look at the update feed found.
struct UpdateCheckResult {
    enum class Outcome {
        available,  // `item` is newer than this Parlo and not skipped
        upToDate,   // nothing newer in the feed
        skipped,    // the newest is the version the user skipped (`item`)
        failed,     // `message` says why
    };

    Outcome outcome = Outcome::upToDate;
    std::optional<AppcastItem> item;
    Installation installation;  // where this Parlo lives: whether it can update itself
    std::string message;
};

}  // namespace parlo

#endif
