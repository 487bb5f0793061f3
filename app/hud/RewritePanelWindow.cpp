/*
 * Builds the view first and then the controller bound to it, following the members' order. show
 * copies the shapes and moves the handlers into a lambda queued on the view, so the controller
 * runs on the GUI thread.
 */
#include "app/hud/RewritePanelWindow.hpp"

#include <QMetaObject>
#include <chrono>
#include <utility>

namespace parlo {

RewritePanelWindow::RewritePanelWindow(MainQueue& queue, std::function<double()> opacity,
                                       std::optional<bool> composited)
    : view_(std::make_unique<RewritePanelView>(std::move(opacity), composited)),
      controller_(*view_, queue) {}

RewritePanelWindow::~RewritePanelWindow() = default;

void RewritePanelWindow::show(std::int64_t seconds, const std::vector<OutputShape>& shapes,
                              ActionHandler onAction, ShapeHandler onShape) {
    // Queued on the view: Qt drops the call if the view is destroyed before it runs.
    QMetaObject::invokeMethod(
        view_.get(),
        [this, seconds, shapes, onAction = std::move(onAction),
         onShape = std::move(onShape)]() mutable {
            controller_.show(std::chrono::seconds(seconds), shapes, std::move(onAction),
                             std::move(onShape));
        },
        Qt::QueuedConnection);
}

}  // namespace parlo
