/*
 * Computes the indicator window's fixed size for each mode and its top-centred position on a
 * screen. It also gives the 0–1 fill fractions for the level meter and the download bar.
 */
#include "core/view/IndicatorLayout.hpp"

#include <algorithm>
#include <cmath>

namespace parlo {
namespace {

template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

double unit(double value) {
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

}  // namespace

IndicatorLayout::Size IndicatorLayout::size(const IndicatorMode& mode) {
    return std::visit(Overloaded{
                          [](const RecordingRow&) {
                              return Size{320, 32};
                          },
                          [](const DownloadRow&) {
                              return Size{320, 52};
                          },
                          [](const NoticeRow&) {
                              return Size{360, 48};
                          },
                      },
                      mode);
}

IndicatorLayout::Point IndicatorLayout::position(const Rect& screen, Size size) {
    // For a screen at x 0, width 1920, and a width of 320, x is 960 − 160 = 800.
    return {screen.x + screen.width / 2 - size.width / 2, screen.y + topMargin};
}

double IndicatorLayout::levelFill(float level) {
    // The level is scaled by five: 0.1 fills half the meter, 0.2 or more fills it, and NaN gives
    // 0.
    return unit(static_cast<double>(level) * 5.0);
}

std::optional<double> IndicatorLayout::progressFill(std::optional<double> progress) {
    // No progress stays nullopt, which the caller can draw as an open-ended bar; a NaN progress
    // becomes 0.
    if (!progress) {
        return std::nullopt;
    }
    return unit(*progress);
}

}  // namespace parlo
