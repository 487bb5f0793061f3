#ifndef PARLO_CORE_APP_REWRITEPANEL_HPP
#define PARLO_CORE_APP_REWRITEPANEL_HPP

#include <cstdint>
#include <functional>
#include <vector>

#include "core/rewrite/RewriteAction.hpp"
#include "core/shape/OutputShape.hpp"

namespace parlo {

// The popup that offers one-tap rewrites of the text just dictated. It only reports the choice;
// the rewrite is the caller's. Implemented by the application; callable from any thread.
class RewritePanel {
  public:
    using ActionHandler = std::function<void(RewriteAction)>;
    using ShapeHandler = std::function<void(const OutputShape&)>;

    virtual ~RewritePanel() = default;

    // Shows (or re-shows) the panel for `seconds`; the handlers run on the GUI thread and must
    // return quickly.
    virtual void show(std::int64_t seconds, const std::vector<OutputShape>& shapes,
                      ActionHandler onAction, ShapeHandler onShape) = 0;
};

}  // namespace parlo

#endif
