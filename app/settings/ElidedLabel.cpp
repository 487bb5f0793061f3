/*
 * Paints a label's text elided to its current width, with a zero minimum width and an ignored
 * horizontal size hint so layouts can shrink it freely.
 */
#include "app/settings/ElidedLabel.hpp"

#include <QPainter>
#include <QStyle>

namespace parlo {

ElidedLabel::ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent)
    : QLabel(text, parent), mode_(mode) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setToolTip(text);
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect();
    // Painted here rather than by QLabel, so the shortened text is drawn while text() keeps the
    // whole string.
    style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(),
                          fontMetrics().elidedText(text(), mode_, area.width()), foregroundRole());
}

}  // namespace parlo
