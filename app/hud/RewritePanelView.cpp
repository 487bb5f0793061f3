#include "app/hud/RewritePanelView.hpp"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cstddef>
#include <utility>

#include "app/settings/FormStyle.hpp"
#include "platform/linux/X11Compositor.hpp"

namespace parlo {
namespace {

constexpr int padding = 14;
constexpr int symbolSize = 16;

QPainterPath card(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, RewritePanelView::cornerRadius, RewritePanelView::cornerRadius);
    return path;
}

// Draws a symbol of `size` pixels, sharp on screens that scale.
template <typename Paint>
QPixmap symbol(int size, Paint paint) {
    const qreal scale = 2.0;
    QPixmap pixmap(static_cast<int>(size * scale), static_cast<int>(size * scale));
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, static_cast<qreal>(size) / 16.0);
    return pixmap;
}

// A four-pointed sparkle around `centre`, `radius` to each tip.
QPainterPath sparkle(QPointF centre, qreal radius) {
    QPainterPath path;
    const qreal waist = radius * 0.22;
    path.moveTo(centre.x(), centre.y() - radius);
    path.quadTo(centre.x() + waist, centre.y() - waist, centre.x() + radius, centre.y());
    path.quadTo(centre.x() + waist, centre.y() + waist, centre.x(), centre.y() + radius);
    path.quadTo(centre.x() - waist, centre.y() + waist, centre.x() - radius, centre.y());
    path.quadTo(centre.x() - waist, centre.y() - waist, centre.x(), centre.y() - radius);
    return path;
}

// A magic wand with sparkles: the text is about to change.
QPixmap wandSymbol(const QColor& tint) {
    return symbol(symbolSize, [&](QPainter& painter, qreal unit) {
        painter.setPen(QPen(tint, 2.0 * unit, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(2.5 * unit, 13.5 * unit), QPointF(9.5 * unit, 6.5 * unit));
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawPath(sparkle(QPointF(12 * unit, 4 * unit), 3.6 * unit));
        painter.drawPath(sparkle(QPointF(4.5 * unit, 3.5 * unit), 2.2 * unit));
        painter.drawPath(sparkle(QPointF(13 * unit, 11.5 * unit), 1.8 * unit));
    });
}

// A filled circle with a cross cut out of it: closes the panel.
QPixmap closeSymbol(const QColor& fill, const QColor& cross) {
    return symbol(18, [&](QPainter& painter, qreal unit) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(1 * unit, 1 * unit, 14 * unit, 14 * unit));
        painter.setPen(QPen(cross, 1.6 * unit, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(5.5 * unit, 5.5 * unit), QPointF(10.5 * unit, 10.5 * unit));
        painter.drawLine(QPointF(10.5 * unit, 5.5 * unit), QPointF(5.5 * unit, 10.5 * unit));
    });
}

// The panel's card: its rounded background, under the controls, so that one opacity fades both
// together.
class Card final : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath path = card(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        painter.fillPath(path, palette().color(QPalette::Window));
        painter.strokePath(path, QPen(palette().color(QPalette::Mid), 1.0));
    }
};

QFont scaledFont(const QFont& base, qreal factor) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    return font;
}

}  // namespace

RewritePanelView::RewritePanelView(std::function<double()> opacity, std::optional<bool> composited)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint),
      opacity_(std::move(opacity)),
      composited_(composited.value_or(X11Compositor::isRunning())) {
    setWindowTitle(windowTitle);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(panelWidth, panelHeight);
    if (composited_) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        // Without a compositor, transparent pixels would be black: the window itself takes the
        // card's shape.
        setMask(QRegion(card(QRectF(rect())).toFillPolygon().toPolygon()));
    }

    content_ = new Card(this);
    content_->setGeometry(rect());
    contentOpacity_ = new QGraphicsOpacityEffect(content_);
    contentOpacity_->setEnabled(false);
    content_->setGraphicsEffect(contentOpacity_);

    const QColor secondary = palette().color(QPalette::PlaceholderText);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* wand = new QLabel(content_);
    wand->setPixmap(wandSymbol(palette().color(QPalette::Highlight)));
    auto* heading = new QLabel(QStringLiteral("Rewrite last dictation"), content_);
    heading->setFont(scaledFont(heading->font(), 0.95));
    closeButton_ = new QToolButton(content_);
    closeButton_->setAutoRaise(true);
    closeButton_->setIcon(closeSymbol(secondary, palette().color(QPalette::Window)));
    closeButton_->setIconSize(QSize(18, 18));
    closeButton_->setToolTip(QStringLiteral("Close"));
    closeButton_->setAccessibleName(QStringLiteral("Close"));
    header->addWidget(wand);
    header->addWidget(heading);
    header->addStretch(1);
    header->addWidget(closeButton_);
    column->addLayout(header);

    actions_ = new RewriteActionGrid(
        [this](RewriteAction action) {
            // A copy: the handler may show the panel again, which replaces the choices.
            const auto report = choices_.action;
            if (report) {
                report(action);
            }
        },
        content_);
    column->addWidget(actions_);

    auto* reshape = new QHBoxLayout;
    reshape->setSpacing(8);
    reshape->addWidget(FormStyle::caption(QStringLiteral("Reshape as"), content_));
    shapeButton_ = new QPushButton(QStringLiteral("Choose shape…"), content_);
    shapeMenu_ = new QMenu(shapeButton_);
    // Popped up rather than run in a loop of its own (as a button's own menu is), so that the
    // panel's timer and the rest of the application go on while it is open.
    QObject::connect(shapeButton_, &QPushButton::clicked, this, [this] {
        shapeMenu_->popup(shapeButton_->mapToGlobal(QPoint(0, shapeButton_->height())));
    });
    reshape->addWidget(shapeButton_);
    reshape->addStretch(1);
    column->addLayout(reshape);
    column->addStretch(1);

    auto* footer = new QLabel(QStringLiteral("The result is copied to your clipboard."), content_);
    footer->setFont(scaledFont(footer->font(), 0.8));
    footer->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(footer);

    QObject::connect(closeButton_, &QToolButton::clicked, this, [this] {
        const auto report = choices_.close;
        if (report) {
            report();
        }
    });
    // Nothing in the panel may take the focus: a click must leave the keyboard where it was.
    for (QWidget* child : content_->findChildren<QWidget*>()) {
        child->setFocusPolicy(Qt::NoFocus);
    }
}

void RewritePanelView::present(const std::vector<OutputShape>& shapes,
                               RewritePanelChoices choices) {
    choices_ = std::move(choices);
    shapes_ = shapes;
    // Removed rather than cleared: this may run inside the triggered signal of one of them.
    for (QAction* action : shapeMenu_->actions()) {
        shapeMenu_->removeAction(action);
        action->deleteLater();
    }
    for (std::size_t i = 0; i < shapes_.size(); ++i) {
        QAction* entry = shapeMenu_->addAction(QString::fromStdString(shapes_[i].name));
        QObject::connect(entry, &QAction::triggered, this, [this, i] {
            const auto report = choices_.shape;
            if (report && i < shapes_.size()) {
                report(shapes_[i]);
            }
        });
    }
    const double opacity = currentOpacity();
    contentOpacity_->setOpacity(opacity);
    contentOpacity_->setEnabled(opacity < 1.0);
    update();
}

std::optional<RewritePanelSurface::Rect> RewritePanelView::primaryScreen() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return std::nullopt;
    }
    const QRect area = screen->geometry();
    return Rect{area.x(), area.y(), area.width(), area.height()};
}

void RewritePanelView::orderOut() {
    shapeMenu_->hide();  // a window of its own, which would stay up without the panel
    QWidget::hide();
}

void RewritePanelView::showWithoutFocus() {
    show();
    raise();  // above windows raised since it was last shown
}

double RewritePanelView::currentOpacity() const {
    // Opacity needs a compositor; without one the card is drawn solid.
    if (!composited_) {
        return 1.0;
    }
    return std::clamp(opacity_ ? opacity_() : 1.0, 0.2, 1.0);
}

}  // namespace parlo
