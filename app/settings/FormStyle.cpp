/*
 * Builds shared label styles and a width-capping scroll wrapper for the settings tabs.
 */
#include "app/settings/FormStyle.hpp"

#include <QHBoxLayout>
#include <QPalette>
#include <QScrollArea>
#include <QVBoxLayout>

namespace parlo {

QFont FormStyle::captionFont(const QFont& base) {
    QFont font = base;
    // For example, a 10-point base font gives a 9-point caption.
    font.setPointSizeF(base.pointSizeF() * 0.9);
    return font;
}

QLabel* FormStyle::caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(captionFont(label->font()));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel* FormStyle::heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QWidget* FormStyle::capped(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    // Side stretches of 1 against the column's 100 let the column fill narrow windows; past 680
    // pixels the cap stops it and the two sides split the rest, centring it.
    content->setMaximumWidth(cappedWidth);
    auto* column = new QVBoxLayout;
    column->addWidget(content);
    column->addStretch(1);
    row->addStretch(1);
    row->addLayout(column, 100);
    row->addStretch(1);
    scroll->setWidget(inner);
    return scroll;
}

}  // namespace parlo
