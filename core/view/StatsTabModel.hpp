#ifndef PARLO_CORE_VIEW_STATSTABMODEL_HPP
#define PARLO_CORE_VIEW_STATSTABMODEL_HPP

#include <array>
#include <string>
#include <string_view>

#include "core/stats/UsageBucket.hpp"
#include "core/stats/UsageSummary.hpp"

namespace parlo {

// What the Stats tab shows for a usage summary, as plain text: three groups of four figures.
class StatsTabModel {
  public:
    struct Figure {
        std::string value;
        std::string label;
        friend bool operator==(const Figure&, const Figure&) = default;
    };
    struct Group {
        std::string title;
        std::array<Figure, 4> figures;  // dictations, words, WPM, time saved
        friend bool operator==(const Group&, const Group&) = default;
    };

    static std::array<Group, 3> groups(const UsageSummary& summary);
    static std::array<Figure, 4> figures(const UsageBucket& bucket);
    // The time saved against typing, rounded to whole seconds: "45s", "1m 30s", "2h 5m" (no
    // seconds once it reaches an hour, and no zero part).
    static std::string timeSaved(double seconds);

    // The typing speed the time saved is measured against, in words per minute.
    static constexpr double typingWordsPerMinute = 40;

    static constexpr std::string_view heading = "Usage";
    static constexpr std::string_view note =
        "Aggregate counts only — Parlo never stores what you dictated here.";
    static constexpr std::string_view resetButton = "Reset stats…";
    static constexpr std::string_view resetTitle = "Reset all usage stats?";
    static constexpr std::string_view resetMessage =
        "This clears your dictation, word, and time-saved totals. It can't be undone.";
    static constexpr std::string_view resetConfirm = "Reset stats";
};

}  // namespace parlo

#endif
