#ifndef PARLO_APP_HUD_REWRITEACTIONGRID_HPP
#define PARLO_APP_HUD_REWRITEACTIONGRID_HPP

#include <QPushButton>
#include <QWidget>
#include <array>
#include <functional>

#include "core/rewrite/RewriteAction.hpp"

namespace parlo {

// One button per rewrite action, in their order, laid out in as many equal columns of at least
// `minimumColumnWidth` as the width holds; each button fills its column.
class RewriteActionGrid final : public QWidget {
  public:
    static constexpr int minimumColumnWidth = 108;
    static constexpr int spacing = 8;

    explicit RewriteActionGrid(std::function<void(RewriteAction)> onAction,
                               QWidget* parent = nullptr);

    QPushButton* button(RewriteAction action) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    static int columnsFor(int width);
    int rowHeight() const;

    std::array<QPushButton*, allRewriteActions.size()> buttons_{};
    int columns_ = 0;  // as laid out last
};

}  // namespace parlo

#endif
