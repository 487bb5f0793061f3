#ifndef PARLO_CORE_STATS_USAGESUMMARY_HPP
#define PARLO_CORE_STATS_USAGESUMMARY_HPP

#include "core/stats/UsageBucket.hpp"

namespace parlo {

// The three sums the Stats tab shows.
struct UsageSummary {
    UsageBucket today;
    UsageBucket last7Days;  // today and the six calendar days before it
    UsageBucket allTime;

    friend bool operator==(const UsageSummary&, const UsageSummary&) = default;
};

}  // namespace parlo

#endif
