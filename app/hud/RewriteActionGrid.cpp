/*
 * Creates one push button per entry of allRewriteActions, in that order, and places them by hand
 * in equal columns. The column count comes from the width alone through columnsFor. heightForWidth
 * and minimumSizeHint combine that count with the tallest button's size hint to give the height.
 * resizeEvent places the buttons and calls updateGeometry when the column count changes, so the
 * parent layout asks for the new height.
 */
#include "app/hud/RewriteActionGrid.hpp"

#include <QResizeEvent>
#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

namespace parlo {

RewriteActionGrid::RewriteActionGrid(std::function<void(RewriteAction)> onAction, QWidget* parent)
    : QWidget(parent) {
    // All buttons' lambdas share this one callback. An empty function is checked at each click and
    // skipped.
    const auto report = std::make_shared<std::function<void(RewriteAction)>>(std::move(onAction));
    for (std::size_t i = 0; i < allRewriteActions.size(); ++i) {
        const RewriteAction action = allRewriteActions[i];
        const std::string_view label = title(action);
        auto* button = new QPushButton(
            QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())), this);
        QObject::connect(button, &QPushButton::clicked, this, [report, action] {
            if (*report) {
                (*report)(action);
            }
        });
        buttons_[i] = button;
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QPushButton* RewriteActionGrid::button(RewriteAction action) const {
    const auto found = std::find(allRewriteActions.begin(), allRewriteActions.end(), action);
    // `action` must be one of allRewriteActions; its position there is its button's index.
    return buttons_[static_cast<std::size_t>(found - allRewriteActions.begin())];
}

int RewriteActionGrid::columnsFor(int width) {
    // Each column after the first also needs one spacing. Width 340 gives (340 + 8) / (108 + 8) =
    // 3 columns. Any width under 108 still gives 1.
    return std::max(1, (width + spacing) / (minimumColumnWidth + spacing));
}

int RewriteActionGrid::rowHeight() const {
    int height = 0;
    for (const QPushButton* button : buttons_) {
        height = std::max(height, button->sizeHint().height());
    }
    return height;
}

int RewriteActionGrid::heightForWidth(int width) const {
    const int count = static_cast<int>(buttons_.size());
    const int columns = columnsFor(width);
    // Rounds up, so 7 buttons in 3 columns take 3 rows.
    const int rows = (count + columns - 1) / columns;
    return rows * rowHeight() + (rows - 1) * spacing;
}

QSize RewriteActionGrid::sizeHint() const {
    return minimumSizeHint();
}

// Three columns at least: a window's minimum height is taken from its content's minimum size,
// which would otherwise be the seven rows of a single column.
QSize RewriteActionGrid::minimumSizeHint() const {
    const int width = 3 * minimumColumnWidth + 2 * spacing;
    return {width, heightForWidth(width)};
}

void RewriteActionGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    const int columns = columnsFor(width);
    // Width 340 with 3 columns gives (340 − 16) / 3 = 108 per column. Pixels left over by the
    // integer division stay empty at the right edge.
    const int columnWidth = (width - (columns - 1) * spacing) / columns;
    const int height = rowHeight();
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const int column = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        buttons_[i]->setGeometry(column * (columnWidth + spacing), row * (height + spacing),
                                 columnWidth, height);
    }
    if (columns != columns_) {
        columns_ = columns;
        updateGeometry();  // the height the grid needs has changed
    }
}

}  // namespace parlo
