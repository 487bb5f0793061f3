#ifndef PARLO_CORE_VIEW_INDICATORLAYOUT_HPP
#define PARLO_CORE_VIEW_INDICATORLAYOUT_HPP

#include <optional>

#include "core/view/IndicatorMode.hpp"

namespace parlo {

// The indicator's geometry and bar fills, in device-independent pixels with the y axis pointing
// down (the desktop's own coordinates).
struct IndicatorLayout {
    struct Size {
        int width = 0;
        int height = 0;
        friend bool operator==(const Size&, const Size&) = default;
    };
    struct Point {
        int x = 0;
        int y = 0;
        friend bool operator==(const Point&, const Point&) = default;
    };
    struct Rect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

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
