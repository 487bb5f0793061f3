#ifndef PARLO_APP_HUD_REWRITEPANELPLACEHOLDER_HPP
#define PARLO_APP_HUD_REWRITEPANELPLACEHOLDER_HPP

#include <atomic>

#include "core/app/RewritePanel.hpp"
#include "core/util/Logger.hpp"

namespace parlo {

// Stands where the rewrite popup goes until it has a window: rewrites stay in the tray menu.
class RewritePanelPlaceholder final : public RewritePanel {
  public:
    explicit RewritePanelPlaceholder(Logger& logger) : logger_(logger) {}

    void show(std::int64_t, const std::vector<OutputShape>&, ActionHandler, ShapeHandler) override {
        if (!told_.exchange(true)) {
            logger_.log("Parlo: the rewrite popup is not in this version; use the tray menu");
        }
    }

  private:
    Logger& logger_;
    std::atomic<bool> told_{false};
};

}  // namespace parlo

#endif
