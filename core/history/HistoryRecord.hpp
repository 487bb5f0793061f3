#ifndef PARLO_CORE_HISTORY_HISTORYRECORD_HPP
#define PARLO_CORE_HISTORY_HISTORYRECORD_HPP

#include <optional>
#include <string>

#include "core/util/Clock.hpp"

namespace parlo {

// One saved dictation (or transcribed file).
struct HistoryRecord {
    std::string id;  // a new UUID string for each record
    Clock::TimePoint createdAt;
    std::optional<std::string> appBundleID;  // the application dictated into; none for files
    std::string shapeID;                     // "file" for transcribed files
    std::string shapeName;                   // "File import" for transcribed files
    std::string raw;                         // the transcript as recognised
    std::string polished;                    // the text produced for insertion

    friend bool operator==(const HistoryRecord&, const HistoryRecord&) = default;
};

}  // namespace parlo

#endif
