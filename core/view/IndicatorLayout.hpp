#ifndef PARLO_CORE_VIEW_INDICATORLAYOUT_HPP
#define PARLO_CORE_VIEW_INDICATORLAYOUT_HPP

#include <optional>

#include "core/view/IndicatorMode.hpp"
#include "core/view/ScreenGeometry.hpp"

namespace parlo {

// The indicator's geometry and bar fills.
struct IndicatorLayout {
    using Size = ScreenSize;
    using Point = ScreenPoint;
    using Rect = ScreenRect;

    static constexpr int topMargin = 60;  // below the top edge of the screen
    static constexpr int levelBarWidth = 120;
    static constexpr int progressBarWidth = 220;

    static Size size(const IndicatorMode& mode);
    // Centred horizontally on `screen`, `topMargin` below its top edge.
    static Point position(const Rect& screen, Size size);
    // The share of the level bar that is filled: five times the level, within 0…1 (a level of 0.2
    // or more fills it).
    static double levelFill(float level);
    // The download bar's value within 0…1; nullopt (an indeterminate bar) while unknown.
    static std::optional<double> progressFill(std::optional<double> progress);
};

}  // namespace parlo

#endif
