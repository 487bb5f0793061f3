/*
 * Draws the recording indicator as a frameless, unfocusable capsule that paints one of three rows,
 * chosen by the IndicatorMode variant passed to render. render stores the mode, animates the
 * recording level and starts or stops the tick timer used for a download without known progress.
 * With a compositor, the background is translucent and the painting takes the user's opacity.
 * Without one, the window is clipped to the capsule with a mask that is updated on every resize.
 * Size and position come from IndicatorLayout through contentSize, setContentSize and moveTo.
 */
#include "app/hud/IndicatorWindow.hpp"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <algorithm>
#include <utility>

#include "platform/linux/X11Compositor.hpp"

namespace parlo {
namespace {

constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 6;
constexpr int iconSize = 20;  // a title-sized symbol

const QColor background{32, 33, 36};
const QColor foreground{236, 236, 238};
const QColor accent{53, 132, 228};
const QColor recordRed{224, 49, 49};
const QColor noticeOrange{245, 146, 27};

// Combines the lambdas below into one visitor for std::visit.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

// A radius of half the height gives fully round ends; for an 8 px bar, the radius is 4.
QPainterPath capsule(const QRectF& rect) {
    QPainterPath path;
    const qreal radius = rect.height() / 2.0;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QFont captionFont(const QFont& base) {
    QFont font = base;
    // Captions are 85% of the base size but never under 7 pt: 10 pt gives 8.5 pt, 8 pt gives 7 pt
    // rather than 6.8. A font set in pixels reports -1 here and also ends up at 7 pt.
    font.setPointSizeF(std::max(7.0, base.pointSizeF() * 0.85));
    return font;
}

// A bar of `width` × `height` at `origin`, with its track and the filled share `fill` (0…1).
void paintBar(QPainter& painter, QPointF origin, qreal width, qreal height, qreal from, qreal to) {
    painter.setPen(Qt::NoPen);
    QColor track = foreground;
    track.setAlphaF(0.25F);
    painter.setBrush(track);
    painter.drawPath(capsule(QRectF(origin, QSizeF(width, height))));
    // An empty or reversed range leaves only the track.
    if (to > from) {
        painter.setBrush(accent);
        painter.drawPath(
            capsule(QRectF(origin.x() + from * width, origin.y(), (to - from) * width, height)));
    }
}

// A down arrow in a circle: the model is being fetched.
void paintDownloadSymbol(QPainter& painter, const QRectF& box) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(accent, 1.8));
    painter.drawEllipse(box.adjusted(1, 1, -1, -1));
    const QPointF centre = box.center();
    // Coordinates are in twentieths of the box, so with the 20 px iconSize one unit is one pixel.
    const qreal unit = box.width() / 20.0;
    painter.drawLine(QPointF(centre.x(), centre.y() - 5 * unit),
                     QPointF(centre.x(), centre.y() + 4.5 * unit));
    painter.drawLine(QPointF(centre.x() - 4 * unit, centre.y() + 0.5 * unit),
                     QPointF(centre.x(), centre.y() + 4.5 * unit));
    painter.drawLine(QPointF(centre.x() + 4 * unit, centre.y() + 0.5 * unit),
                     QPointF(centre.x(), centre.y() + 4.5 * unit));
}

// A microphone struck through: something keeps the dictation from going on.
void paintNoticeSymbol(QPainter& painter, const QRectF& box) {
    const qreal unit = box.width() / 20.0;
    const QPointF centre = box.center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(noticeOrange);
    painter.drawPath(
        capsule(QRectF(centre.x() - 3.5 * unit, box.top() + 1 * unit, 7 * unit, 11 * unit)));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(noticeOrange, 1.6 * unit, Qt::SolidLine, Qt::RoundCap));
    // Qt gives angles in sixteenths of a degree; starting at 180° and sweeping 180°
    // counter-clockwise draws the lower half of the ellipse.
    painter.drawArc(QRectF(centre.x() - 6 * unit, box.top() + 4 * unit, 12 * unit, 11 * unit),
                    180 * 16, 180 * 16);
    painter.drawLine(QPointF(centre.x(), box.top() + 15 * unit),
                     QPointF(centre.x(), box.top() + 18.5 * unit));
    // A wide stroke in the background colour first cuts a gap through the microphone, then a thin
    // orange stroke is drawn down its middle.
    painter.setPen(QPen(background, 3.4 * unit, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(box.left() + 3 * unit, box.top() + 2 * unit),
                     QPointF(box.right() - 3 * unit, box.bottom() - 2 * unit));
    painter.setPen(QPen(noticeOrange, 1.6 * unit, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(box.left() + 3 * unit, box.top() + 2 * unit),
                     QPointF(box.right() - 3 * unit, box.bottom() - 2 * unit));
}

}  // namespace

IndicatorWindow::IndicatorWindow(std::function<double()> opacity, std::optional<bool> composited)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint),
      opacity_(std::move(opacity)),
      composited_(composited.value_or(X11Compositor::isRunning())),
      mode_(RecordingRow{}) {
    setWindowTitle(windowTitle);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    if (composited_) {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    // Each level change eases over 90 ms instead of jumping.
    levelAnimation_.setDuration(90);
    QObject::connect(&levelAnimation_, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant& value) {
                         shownLevel_ = value.toDouble();
                         update();
                     });
    indeterminateTimer_.setInterval(33);
    QObject::connect(&indeterminateTimer_, &QTimer::timeout, this, [this] {
        // At 33 ms per tick, the phase runs 0 to 89 and wraps about every 3 s.
        indeterminatePhase_ = (indeterminatePhase_ + 1) % 90;
        update();
    });
}

IndicatorLayout::Size IndicatorWindow::contentSize() const {
    return {width(), height()};
}

void IndicatorWindow::setContentSize(IndicatorLayout::Size size) {
    setFixedSize(size.width, size.height);
}

void IndicatorWindow::moveTo(IndicatorLayout::Point position) {
    move(position.x, position.y);
}

std::optional<IndicatorLayout::Rect> IndicatorWindow::primaryScreen() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return std::nullopt;
    }
    // The full screen geometry, panels included, not the available area.
    const QRect area = screen->geometry();
    return IndicatorLayout::Rect{area.x(), area.y(), area.width(), area.height()};
}

void IndicatorWindow::render(const IndicatorMode& mode) {
    // Read before mode_ is overwritten, so it tells whether the previous row was the recording
    // row.
    const bool wasRecording = std::holds_alternative<RecordingRow>(mode_);
    mode_ = mode;
    if (const auto* recording = std::get_if<RecordingRow>(&mode_)) {
        const double target = IndicatorLayout::levelFill(recording->level);
        levelAnimation_.stop();
        // The level animates only between two recording updates while shown; on entering recording
        // or while hidden, it jumps straight to the target.
        if (wasRecording && isVisible()) {
            levelAnimation_.setStartValue(shownLevel_);
            levelAnimation_.setEndValue(target);
            levelAnimation_.start();
        } else {
            shownLevel_ = target;
        }
    }
    const auto* download = std::get_if<DownloadRow>(&mode_);
    // The timer runs only for a download without known progress; every other mode stops it.
    if (download != nullptr && !download->progress) {
        indeterminateTimer_.start();
    } else {
        indeterminateTimer_.stop();
    }
    update();
}

void IndicatorWindow::showWithoutFocus() {
    show();
    raise();  // above windows raised since it was last shown
}

void IndicatorWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateShape();
}

void IndicatorWindow::updateShape() {
    if (composited_) {
        return;
    }
    // Without a compositor, transparent pixels would be black: the window itself takes the shape.
    setMask(QRegion(capsule(QRectF(rect())).toFillPolygon().toPolygon()));
}

void IndicatorWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (composited_) {
        // Source mode replaces the buffer's pixels with full transparency, clearing what the last
        // paint left there.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // With no opacity function the window is opaque; any value is held to 0.2…1, so 0.05 still
        // paints at 0.2.
        painter.setOpacity(std::clamp(opacity_ ? opacity_() : 1.0, 0.2, 1.0));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawPath(capsule(QRectF(rect())));

    const QRect row =
        rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    std::visit(Overloaded{
                   [&](const RecordingRow&) { paintRecording(painter, row); },
                   [&](const DownloadRow&) { paintDownload(painter, row); },
                   [&](const NoticeRow&) { paintNotice(painter, row); },
               },
               mode_);
}

void IndicatorWindow::paintRecording(QPainter& painter, const QRect& row) {
    static constexpr int spacing = 8;
    static constexpr int dot = 8;
    static constexpr int barHeight = 6;
    const QString label = QStringLiteral("Esc to finish");
    const QFont font = captionFont(this->font());
    const int labelWidth = QFontMetrics(font).horizontalAdvance(label);
    // Dot, bar and label with a gap between each form one group, centred in the row.
    const int total = dot + spacing + IndicatorLayout::levelBarWidth + spacing + labelWidth;
    // When the group is wider than the row, it starts at the left edge instead of a negative
    // offset.
    qreal x = row.left() + std::max(0, (row.width() - total) / 2);
    // The half pixel puts the centre line on a pixel centre for antialiased shapes.
    const qreal middle = row.center().y() + 0.5;

    painter.setPen(Qt::NoPen);
    painter.setBrush(recordRed);
    painter.drawEllipse(QRectF(x, middle - dot / 2.0, dot, dot));
    x += dot + spacing;
    paintBar(painter, QPointF(x, middle - barHeight / 2.0), IndicatorLayout::levelBarWidth,
             barHeight, 0.0, shownLevel_);
    x += IndicatorLayout::levelBarWidth + spacing;
    painter.setFont(font);
    painter.setPen(foreground);
    // One pixel more than the measured width keeps the last glyph from being clipped.
    painter.drawText(QRectF(x, row.top(), labelWidth + 1, row.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, label);
}

void IndicatorWindow::paintDownload(QPainter& painter, const QRect& row) {
    static constexpr int spacing = 10;
    static constexpr int barHeight = 4;
    const QString label = QStringLiteral("Downloading speech-to-text model… standby");
    const QFont font = captionFont(this->font());
    const QFontMetrics metrics(font);
    // The label and the progress bar share a column as wide as the wider of the two.
    const int columnWidth =
        std::max(IndicatorLayout::progressBarWidth, metrics.horizontalAdvance(label));
    const int total = iconSize + spacing + columnWidth;
    const qreal x = row.left() + std::max(0, (row.width() - total) / 2);
    paintDownloadSymbol(painter,
                        QRectF(x, row.center().y() - iconSize / 2.0 + 0.5, iconSize, iconSize));

    const qreal columnX = x + iconSize + spacing;
    // The label, a 6 px gap and the bar form the column, which is centred vertically.
    const qreal columnHeight = metrics.height() + 6 + barHeight;
    const qreal top = row.top() + (row.height() - columnHeight) / 2.0;
    painter.setFont(font);
    painter.setPen(foreground);
    painter.drawText(QRectF(columnX, top, columnWidth, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, label);
    const QPointF bar(columnX, top + metrics.height() + 6);
    const auto& progress = std::get<DownloadRow>(mode_).progress;
    if (const auto fill = IndicatorLayout::progressFill(progress)) {
        paintBar(painter, bar, IndicatorLayout::progressBarWidth, barHeight, 0.0, *fill);
    } else {
        // A third of the bar sweeping across and back in.
        const qreal phase = indeterminatePhase_ / 90.0;
        paintBar(painter, bar, IndicatorLayout::progressBarWidth, barHeight,
                 std::max(0.0, phase * 1.33 - 0.33), std::min(1.0, phase * 1.33));
    }
}

void IndicatorWindow::paintNotice(QPainter& painter, const QRect& row) {
    static constexpr int spacing = 10;
    paintNoticeSymbol(
        painter, QRectF(row.left(), row.center().y() - iconSize / 2.0 + 0.5, iconSize, iconSize));
    const QFont font = captionFont(this->font());
    const QFontMetrics metrics(font);
    // The text starts after the symbol and its gap.
    const QRect textBox = row.adjusted(iconSize + spacing, 0, 0, 0);
    // At most two lines; what does not fit is cut at the end of the second.
    QString text = QString::fromStdString(std::get<NoticeRow>(mode_).text);
    // The height two lines take in this font, the limit for the wrapped text.
    const int twoLines = metrics.boundingRect(textBox, 0, QStringLiteral("X\nX")).height();
    const QRect needed = metrics.boundingRect(textBox, Qt::TextWordWrap, text);
    if (needed.height() > twoLines) {
        QString shortened = text;
        // One character at a time comes off the end until the text with an ellipsis fits; if
        // nothing fits, only the ellipsis remains.
        while (!shortened.isEmpty() &&
               metrics.boundingRect(textBox, Qt::TextWordWrap, shortened + "…").height() >
                   twoLines) {
            shortened.chop(1);
        }
        text = shortened + "…";
    }
    painter.setFont(font);
    painter.setPen(foreground);
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text);
}

}  // namespace parlo
