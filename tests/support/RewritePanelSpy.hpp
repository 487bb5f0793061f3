/*
 * Records each call to show as an Offer that keeps both handlers, so a test can later call them as
 * if a panel button had been pressed.
 */
#ifndef PARLO_TESTS_SUPPORT_REWRITEPANELSPY_HPP
#define PARLO_TESTS_SUPPORT_REWRITEPANELSPY_HPP

#include <mutex>
#include <vector>

#include "core/app/RewritePanel.hpp"

namespace parlo::test {

// Keeps every offer, with its handlers, so a test can press the buttons.
class RewritePanelSpy final : public RewritePanel {
  public:
    struct Offer {
        std::int64_t seconds = 0;
        std::vector<OutputShape> shapes;
        ActionHandler onAction;
        ShapeHandler onShape;
    };

    void show(std::int64_t seconds, const std::vector<OutputShape>& shapes, ActionHandler onAction,
              ShapeHandler onShape) override {
        const std::lock_guard lock(mutex_);
        offers_.push_back(Offer{seconds, shapes, std::move(onAction), std::move(onShape)});
    }

    // Returns a copy, so a test can call an offer's handlers without holding mutex_, even one that
    // calls show again.
    std::vector<Offer> offers() const {
        const std::lock_guard lock(mutex_);
        return offers_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Offer> offers_;
};

}  // namespace parlo::test

#endif
