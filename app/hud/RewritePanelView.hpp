#ifndef PARLO_APP_HUD_REWRITEPANELVIEW_HPP
#define PARLO_APP_HUD_REWRITEPANELVIEW_HPP

#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/hud/RewriteActionGrid.hpp"
#include "core/view/RewritePanelSurface.hpp"

namespace parlo {

// The rewrite panel's window: a card of rewrite buttons that floats above every window and never
// takes the keyboard focus, so the text cursor stays in the application the user dictated into.
// Its buttons still take clicks. With a compositing manager the card is drawn on a transparent
// window at the user's opacity; without one, the window itself is cut to the card's shape.
class RewritePanelView final : public QWidget, public RewritePanelSurface {
  public:
    static constexpr const char* windowTitle = "Parlo rewrite panel";
    static constexpr int panelWidth = 380;
    static constexpr int panelHeight = 230;
    static constexpr int cornerRadius = 14;

    // `opacity` is read at every show: the `hudOpacity` setting, within 0.2…1. `composited`:
    // whether a compositing manager shows transparent pixels (asked of the display by default).
    explicit RewritePanelView(std::function<double()> opacity,
                              std::optional<bool> composited = std::nullopt);

    void present(const std::vector<OutputShape>& shapes, RewritePanelChoices choices) override;
    Size size() const override { return {width(), height()}; }
    std::optional<Rect> primaryScreen() const override;
    void moveTo(Point position) override { move(position.x, position.y); }
    void showWithoutFocus() override;
    void orderOut() override;

    bool composited() const { return composited_; }
    QPushButton* actionButton(RewriteAction action) const { return actions_->button(action); }
    QPushButton* shapeButton() const { return shapeButton_; }
    QMenu* shapeMenu() const { return shapeMenu_; }
    QToolButton* closeButton() const { return closeButton_; }

  private:
    double currentOpacity() const;

    std::function<double()> opacity_;
    bool composited_;
    RewritePanelChoices choices_;
    std::vector<OutputShape> shapes_;
    QWidget* content_ = nullptr;
    QGraphicsOpacityEffect* contentOpacity_ = nullptr;
    RewriteActionGrid* actions_ = nullptr;
    QPushButton* shapeButton_ = nullptr;
    QMenu* shapeMenu_ = nullptr;
    QToolButton* closeButton_ = nullptr;
};

}  // namespace parlo

#endif
