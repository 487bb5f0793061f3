/*
 * Drives the indicator window through the surface and queue it holds. Each present resizes,
 * places, draws and shows the window, then cancels any pending hide.
 */
#include "core/view/IndicatorController.hpp"

#include <string>

namespace parlo {

void IndicatorController::showNotice(std::string_view text) {
    present(NoticeRow{std::string(text)});
    // This must follow present, because present cancels any pending hide, including one scheduled
    // just before it.
    hideAfter(noticeDuration);
}

void IndicatorController::present(const IndicatorMode& mode) {
    const IndicatorLayout::Size size = IndicatorLayout::size(mode);
    // The first present places the window even at an unchanged size. When no primary screen is
    // available placed_ stays false, so a later present tries again.
    bool reposition = !placed_;
    if (surface_.contentSize() != size) {
        surface_.setContentSize(size);
        reposition = true;
    }
    if (reposition) {
        if (const auto screen = surface_.primaryScreen()) {
            surface_.moveTo(IndicatorLayout::position(*screen, size));
            placed_ = true;
        }
    }
    surface_.render(mode);
    if (!surface_.isShown()) {
        surface_.showWithoutFocus();
    }
    cancelHide();
}

void IndicatorController::hideAfter(std::chrono::milliseconds delay) {
    cancelHide();
    pendingHide_ = queue_.postAfter(delay, [this] {
        pendingHide_.reset();
        surface_.orderOut();
    });
}

void IndicatorController::cancelHide() {
    if (pendingHide_) {
        queue_.cancel(*pendingHide_);
        pendingHide_.reset();
    }
}

}  // namespace parlo
