/*
 * Lays out a content-driven onboarding step from top to bottom: a large themed symbol, a bold
 * title, a wrapping subtitle, optional lines each led by a numbered badge or a small icon, an
 * empty controls column, an optional note and a closing stretch. Everything but the controls is
 * built in the constructor from one OnboardingStepContent. A step adds its own widgets afterwards
 * through addControl, which puts them into the column kept between the lines and the note.
 */
#include "app/onboarding/StepScaffold.hpp"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>

#include "app/settings/FormStyle.hpp"

namespace parlo {
namespace {

constexpr int kSymbolSize = 40;
constexpr int kLineSymbolSize = 18;

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Themes such as Adwaita have only the symbolic variants of many names; Parlo ships its own for
// desktops without an icon theme.
QIcon themed(const std::string& name) {
    const QString base = text(name);
    // Tried in order: the exact theme name, then its "-symbolic" variant, then the bundled SVG at
    // :/icons/onboarding/<name>.svg.
    return QIcon::fromTheme(
        base, QIcon::fromTheme(base + QStringLiteral("-symbolic"),
                               QIcon(QStringLiteral(":/icons/onboarding/") + base + ".svg")));
}

// A filled circle in the accent colour with the number in it, for the numbered lines.
QPixmap badge(int number, const QPalette& palette, qreal ratio) {
    // Sized in device pixels and tagged with the ratio so it stays sharp on scaled screens: at
    // ratio 2 the pixmap is 36×36 pixels but lays out as 18×18.
    QPixmap pixmap(QSize(kLineSymbolSize, kLineSymbolSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.color(QPalette::Highlight));
    // Inset by half a pixel and made one pixel narrower so the antialiased edge stays inside the
    // pixmap.
    const QRectF circle(0.5, 0.5, kLineSymbolSize - 1, kLineSymbolSize - 1);
    painter.drawEllipse(circle);
    QFont font = painter.font();
    font.setBold(true);
    // Two thirds of the badge: 18 * 2 / 3 = 12 pixels.
    font.setPixelSize(kLineSymbolSize * 2 / 3);
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::HighlightedText));
    painter.drawText(circle, Qt::AlignCenter, QString::number(number));
    return pixmap;
}

QLabel* symbolLabel(QWidget* parent, int size) {
    auto* label = new QLabel(parent);
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

StepScaffold::StepScaffold(const OnboardingStepContent& content, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* symbol = symbolLabel(this, kSymbolSize);
    symbol->setObjectName(QStringLiteral("symbol"));
    symbol->setPixmap(themed(content.icon).pixmap(kSymbolSize, kSymbolSize));
    layout->addWidget(symbol);

    auto* title = new QLabel(text(content.title), this);
    title->setObjectName(QStringLiteral("title"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    title->setFont(titleFont);
    layout->addWidget(title);

    auto* subtitle = new QLabel(text(content.subtitle), this);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setWordWrap(true);
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(subtitle);

    if (!content.lines.empty()) {
        auto* lines = new QVBoxLayout;
        lines->setSpacing(8);
        for (const auto& line : content.lines) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            auto* lineSymbol = symbolLabel(this, kLineSymbolSize);
            // A positive badge number wins; zero or less falls back to the line's icon.
            lineSymbol->setPixmap(line.badge > 0
                                      ? badge(line.badge, palette(), devicePixelRatioF())
                                      : themed(line.icon).pixmap(kLineSymbolSize, kLineSymbolSize));
            auto* lineText = new QLabel(text(line.text), this);
            lineText->setObjectName(QStringLiteral("line"));
            lineText->setWordWrap(true);
            row->addWidget(lineSymbol, 0, Qt::AlignTop);
            row->addWidget(lineText, 1);
            lines->addLayout(row);
        }
        layout->addLayout(lines);
    }

    // The order of creation fixes where addControl's widgets appear, so this column must stay
    // between the lines block and the note.
    controls_ = new QVBoxLayout;
    controls_->setSpacing(8);
    layout->addLayout(controls_);

    if (!content.note.empty()) {
        auto* note = FormStyle::caption(text(content.note), this);
        note->setObjectName(QStringLiteral("note"));
        layout->addWidget(note);
    }
    // The stretch takes the spare height so the content stays at the top.
    layout->addStretch(1);
}

void StepScaffold::addControl(QWidget* control) {
    // Reparented to the scaffold so it owns the control even if the caller gave it another parent.
    control->setParent(this);
    controls_->addWidget(control);
}

void StepScaffold::addControl(QLayout* controls) {
    controls_->addLayout(controls);
}

}  // namespace parlo
