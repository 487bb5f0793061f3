#ifndef PARLO_APP_HUD_REWRITEPANELWINDOW_HPP
#define PARLO_APP_HUD_REWRITEPANELWINDOW_HPP

#include <functional>
#include <memory>
#include <optional>

#include "app/hud/RewritePanelView.hpp"
#include "core/app/RewritePanel.hpp"
#include "core/util/MainQueue.hpp"
#include "core/view/RewritePanelController.hpp"

namespace parlo {

// The rewrite panel as the core calls it, from any thread: each show goes to the GUI thread in
// the order it was made, where the controller puts the panel's window up and times it. Calls
// that arrive after the window is gone are dropped.
class RewritePanelWindow final : public RewritePanel {
  public:
    // On the GUI thread. `queue` times the panel's closing; `opacity` is the `hudOpacity`
    // setting, read at every show; `composited` as for RewritePanelView.
    RewritePanelWindow(MainQueue& queue, std::function<double()> opacity,
                       std::optional<bool> composited = std::nullopt);
    ~RewritePanelWindow() override;
    RewritePanelWindow(const RewritePanelWindow&) = delete;
    RewritePanelWindow& operator=(const RewritePanelWindow&) = delete;

    void show(std::int64_t seconds, const std::vector<OutputShape>& shapes, ActionHandler onAction,
              ShapeHandler onShape) override;
    // GUI thread: closes the panel without a choice.
    void dismiss() { controller_.dismiss(); }

    RewritePanelView& view() { return *view_; }

  private:
    std::unique_ptr<RewritePanelView> view_;
    RewritePanelController controller_;  // after the view: it drives the view until it goes
};

}  // namespace parlo

#endif
