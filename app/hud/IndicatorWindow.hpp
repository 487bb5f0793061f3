#ifndef PARLO_APP_HUD_INDICATORWINDOW_HPP
#define PARLO_APP_HUD_INDICATORWINDOW_HPP

#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/view/IndicatorSurface.hpp"

namespace parlo {

// The recording indicator's window: a small capsule that floats above every window on every
// desktop and never takes the keyboard focus, so the text cursor stays where the dictation goes.
// With a compositing manager the capsule is drawn on a transparent window at the user's opacity;
// without one, the window itself is cut to the capsule's shape and drawn opaque.
class IndicatorWindow final : public QWidget, public IndicatorSurface {
  public:
    static constexpr const char* windowTitle = "Parlo recording indicator";

    // `opacity` is read at every paint: the `hudOpacity` setting, within 0.2…1. `composited`:
    // whether a compositing manager shows transparent pixels (asked of the display by default).
    explicit IndicatorWindow(std::function<double()> opacity,
                             std::optional<bool> composited = std::nullopt);

    IndicatorLayout::Size contentSize() const override;
    void setContentSize(IndicatorLayout::Size size) override;
    void moveTo(IndicatorLayout::Point position) override;
    std::optional<IndicatorLayout::Rect> primaryScreen() const override;
    void render(const IndicatorMode& mode) override;
    bool isShown() const override { return isVisible(); }
    void showWithoutFocus() override;
    void orderOut() override { QWidget::hide(); }

    bool composited() const { return composited_; }
    const IndicatorMode& mode() const { return mode_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void paintRecording(QPainter& painter, const QRect& row);
    void paintDownload(QPainter& painter, const QRect& row);
    void paintNotice(QPainter& painter, const QRect& row);
    void updateShape();

    std::function<double()> opacity_;
    bool composited_;
    IndicatorMode mode_;
    double shownLevel_ = 0.0;           // the level bar as drawn, following the mode's level
    QVariantAnimation levelAnimation_;  // eases the bar towards a new level
    QTimer indeterminateTimer_;         // moves the bar while the download size is unknown
    int indeterminatePhase_ = 0;
};

}  // namespace parlo

#endif
