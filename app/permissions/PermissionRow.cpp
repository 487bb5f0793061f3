/*
 * Shows one permission and updates it in place from PermissionsScreen::Row values. The constructor
 * builds the fixed parts: the symbol, a bold title, a dot and the status word, a detail caption,
 * an empty button row and a hidden message. setRow then fills them in. Buttons are created the
 * first time they are needed, kept in buttons_ by kind, and after that only shown or hidden.
 * Clicks reach the handler given at construction, carrying the button's kind.
 */
#include "app/permissions/PermissionRow.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/permissions/StatusSymbol.hpp"
#include "app/settings/FormStyle.hpp"

namespace parlo {
namespace {

constexpr int symbolWidth = 28;
constexpr int symbolSize = 22;

// The length is passed explicitly because a string_view need not end in a null character.
QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLabel* secondaryLabel(const QString& text) {
    auto* label = new QLabel(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
    return label;
}

}  // namespace

PermissionRow::PermissionRow(ButtonHandler onButton, QWidget* parent)
    : QWidget(parent), onButton_(std::move(onButton)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    symbol_ = new QLabel;
    symbol_->setFixedWidth(symbolWidth);
    symbol_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(symbol_, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    title_ = new QLabel;
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    status_ = secondaryLabel(QString());
    heading->addWidget(title_);
    heading->addWidget(secondaryLabel(QStringLiteral("·")));
    heading->addWidget(status_);
    heading->addStretch(1);
    text->addLayout(heading);
    detail_ = FormStyle::caption(QString());
    text->addWidget(detail_);
    buttonRow_ = new QHBoxLayout;
    buttonRow_->setSpacing(8);
    // Buttons are inserted before this stretch, so it stays last and keeps them on the left.
    buttonRow_->addStretch(1);
    text->addLayout(buttonRow_);
    message_ = FormStyle::caption(QString());
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message_->setVisible(false);
    text->addWidget(message_);
    layout->addLayout(text, 1);
}

void PermissionRow::setRow(const PermissionsScreen::Row& row) {
    // The symbol is redrawn only when its icon or tone changes, or when none is drawn yet; the
    // null check covers a first row whose icon and tone equal the empty defaults.
    if (row.iconName != shownIcon_ || row.tone != shownTone_ || symbol_->pixmap().isNull()) {
        shownIcon_ = row.iconName;
        shownTone_ = row.tone;
        symbol_->setPixmap(
            StatusSymbol::draw(row.iconName, row.tone, palette(), symbolSize, devicePixelRatioF()));
    }
    title_->setText(qt(row.title));
    status_->setText(qt(row.statusWord));
    detail_->setText(qt(row.detail));
    // Each kind gets one button the first time any row asks for it, and later rows reuse it.
    for (const PermissionsScreen::Button button : row.buttons) {
        if (!buttons_.contains(button)) {
            buttons_[button] = makeButton(button);
        }
    }
    // Buttons of kinds the current row lacks are hidden, not deleted, so when a status changes
    // back the same widget is shown again.
    for (const auto& [button, widget] : buttons_) {
        widget->setVisible(std::find(row.buttons.begin(), row.buttons.end(), button) !=
                           row.buttons.end());
    }
}

void PermissionRow::setMessage(const QString& message) {
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
}

QPushButton* PermissionRow::button(PermissionsScreen::Button button) const {
    const auto found = buttons_.find(button);
    // isHidden rather than isVisible, so the answer depends on this row's choice and not on
    // whether the row itself is on screen.
    return found != buttons_.end() && !found->second->isHidden() ? found->second : nullptr;
}

// Buttons that only take the user elsewhere look like links, as on a web page.
QPushButton* PermissionRow::makeButton(PermissionsScreen::Button button) {
    auto* widget = new QPushButton(qt(PermissionsScreen::buttonLabel(button)));
    widget->setFlat(true);
    widget->setCursor(Qt::PointingHandCursor);
    widget->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; padding: 0; color: palette(link); text-align: left; }"));
    // count() - 1 is the index of the trailing stretch.
    buttonRow_->insertWidget(buttonRow_->count() - 1, widget);
    QObject::connect(widget, &QPushButton::clicked, this, [this, button] {
        // An empty handler makes clicks do nothing.
        if (onButton_) {
            onButton_(button);
        }
    });
    return widget;
}

}  // namespace parlo
