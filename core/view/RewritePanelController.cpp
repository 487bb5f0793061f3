#include "core/view/RewritePanelController.hpp"

#include <algorithm>
#include <utility>

namespace parlo {

void RewritePanelController::show(std::chrono::seconds seconds,
                                  const std::vector<OutputShape>& shapes,
                                  RewritePanel::ActionHandler onAction,
                                  RewritePanel::ShapeHandler onShape) {
    onAction_ = std::move(onAction);
    onShape_ = std::move(onShape);
    surface_.present(shapes, RewritePanelChoices{
                                 .action = [this](RewriteAction action) { chooseAction(action); },
                                 .shape = [this](const OutputShape& shape) { chooseShape(shape); },
                                 .close = [this] { dismiss(); },
                             });
    if (const auto screen = surface_.primaryScreen()) {
        surface_.moveTo(position(*screen, surface_.size()));
    }
    surface_.showWithoutFocus();
    shown_ = true;

    cancelDismissal();
    // A day bounds what a stray setting can ask for, far inside the timer's range.
    const auto shownFor =
        std::clamp<std::chrono::seconds>(seconds, std::chrono::seconds(0), std::chrono::hours(24));
    pendingDismissal_ = queue_.postAfter(shownFor, [this] {
        pendingDismissal_.reset();
        dismiss();
    });
}

void RewritePanelController::dismiss() {
    cancelDismissal();
    shown_ = false;
    // The handlers may hold what the caller offered; nothing can call them any more.
    onAction_ = nullptr;
    onShape_ = nullptr;
    surface_.orderOut();
}

RewritePanelSurface::Point RewritePanelController::position(const RewritePanelSurface::Rect& screen,
                                                            RewritePanelSurface::Size size) {
    return {screen.x + screen.width / 2 - size.width / 2,
            screen.y + screen.height - bottomMargin - size.height};
}

// A choice closes the panel before the handler runs, so a handler that shows the panel again
// keeps it up; a second click that was already queued finds the panel closed and does nothing.
void RewritePanelController::chooseAction(RewriteAction action) {
    if (!shown_) {
        return;
    }
    const auto handler = std::move(onAction_);
    dismiss();
    if (handler) {
        handler(action);
    }
}

void RewritePanelController::chooseShape(const OutputShape& shape) {
    if (!shown_) {
        return;
    }
    const auto handler = std::move(onShape_);
    const OutputShape chosen = shape;  // the reference may point into the content being replaced
    dismiss();
    if (handler) {
        handler(chosen);
    }
}

void RewritePanelController::cancelDismissal() {
    if (pendingDismissal_) {
        queue_.cancel(*pendingDismissal_);
        pendingDismissal_.reset();
    }
}

}  // namespace parlo
