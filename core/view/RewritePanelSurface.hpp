#ifndef PARLO_CORE_VIEW_REWRITEPANELSURFACE_HPP
#define PARLO_CORE_VIEW_REWRITEPANELSURFACE_HPP

#include <functional>
#include <optional>
#include <vector>

#include "core/rewrite/RewriteAction.hpp"
#include "core/shape/OutputShape.hpp"
#include "core/view/ScreenGeometry.hpp"

namespace parlo {

// What the panel's controls report: an action button, an entry of the shape menu, the close
// button.
struct RewritePanelChoices {
    std::function<void(RewriteAction)> action;
    std::function<void(const OutputShape&)> shape;
    std::function<void()> close;
};

// The rewrite panel's window as its controller drives it; GUI thread only.
class RewritePanelSurface {
  public:
    using Size = ScreenSize;
    using Point = ScreenPoint;
    using Rect = ScreenRect;

    virtual ~RewritePanelSurface() = default;

    // Replaces the panel's content: the seven actions and a menu of `shapes`, reporting to
    // `choices`.
    virtual void present(const std::vector<OutputShape>& shapes, RewritePanelChoices choices) = 0;
    virtual Size size() const = 0;
    // The primary screen's area, nullopt without a screen.
    virtual std::optional<Rect> primaryScreen() const = 0;
    virtual void moveTo(Point position) = 0;
    // Shows the window above the others without taking the keyboard focus.
    virtual void showWithoutFocus() = 0;
    virtual void orderOut() = 0;
};

}  // namespace parlo

#endif
