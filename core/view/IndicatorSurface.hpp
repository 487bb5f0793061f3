#ifndef PARLO_CORE_VIEW_INDICATORSURFACE_HPP
#define PARLO_CORE_VIEW_INDICATORSURFACE_HPP

#include <optional>

#include "core/view/IndicatorLayout.hpp"
#include "core/view/IndicatorMode.hpp"

namespace parlo {

// The indicator's window as the controller drives it; GUI thread only. The window is made on the
// first call and kept for the life of the application.
class IndicatorSurface {
  public:
    virtual ~IndicatorSurface() = default;

    virtual IndicatorLayout::Size contentSize() const = 0;
    virtual void setContentSize(IndicatorLayout::Size size) = 0;
    virtual void moveTo(IndicatorLayout::Point position) = 0;
    // The primary screen's area, nullopt without a screen.
    virtual std::optional<IndicatorLayout::Rect> primaryScreen() const = 0;
    virtual void render(const IndicatorMode& mode) = 0;
    virtual bool isShown() const = 0;
    // Shows the window above the others without taking the keyboard focus.
    virtual void showWithoutFocus() = 0;
    virtual void orderOut() = 0;
};

}  // namespace parlo

#endif
