#ifndef PARLO_CORE_VIEW_REWRITEPANELCONTROLLER_HPP
#define PARLO_CORE_VIEW_REWRITEPANELCONTROLLER_HPP

#include <chrono>
#include <optional>
#include <vector>

#include "core/app/RewritePanel.hpp"
#include "core/util/MainQueue.hpp"
#include "core/view/RewritePanelSurface.hpp"

namespace parlo {

// Decides what the rewrite panel does: where it goes, how long it stays, and that a choice is
// reported once. GUI thread only.
//
// At most one dismissal is pending: every show and every dismissal cancels the previous one, so
// a re-show keeps the panel up for its full time from then, and a closed panel is never closed
// again by a late timer.
class RewritePanelController {
  public:
    static constexpr int bottomMargin = 120;  // from the bottom edge of the screen to the panel

    RewritePanelController(RewritePanelSurface& surface, MainQueue& queue)
        : surface_(surface), queue_(queue) {}
    ~RewritePanelController() { cancelDismissal(); }
    RewritePanelController(const RewritePanelController&) = delete;
    RewritePanelController& operator=(const RewritePanelController&) = delete;

    // Shows (or re-shows) the panel with these shapes for `seconds` (a negative time counts as
    // none). A choice closes the panel, then calls its handler.
    void show(std::chrono::seconds seconds, const std::vector<OutputShape>& shapes,
              RewritePanel::ActionHandler onAction, RewritePanel::ShapeHandler onShape);
    void dismiss();
    bool isShown() const { return shown_; }

    // Centred horizontally on `screen`, `bottomMargin` above its bottom edge.
    static RewritePanelSurface::Point position(const RewritePanelSurface::Rect& screen,
                                               RewritePanelSurface::Size size);

  private:
    void chooseAction(RewriteAction action);
    void chooseShape(const OutputShape& shape);
    void cancelDismissal();

    RewritePanelSurface& surface_;
    MainQueue& queue_;
    bool shown_ = false;
    RewritePanel::ActionHandler onAction_;
    RewritePanel::ShapeHandler onShape_;
    std::optional<MainQueue::TaskId> pendingDismissal_;
};

}  // namespace parlo

#endif
