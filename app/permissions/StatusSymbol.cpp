/*
 * Makes the pixmap for a permission's status: the theme's symbolic icon recoloured by tone, or,
 * when the theme has none, a bundled SVG used as drawn. Tone maps to one of two fixed colours or
 * to the palette's placeholder text colour.
 */
#include "app/permissions/StatusSymbol.hpp"

#include <QIcon>
#include <QPainter>

namespace parlo {

QColor StatusSymbol::colour(PermissionsScreen::Tone tone, const QPalette& palette) {
    switch (tone) {
        case PermissionsScreen::Tone::positive:
            return QColor(0x26, 0xa2, 0x69);
        case PermissionsScreen::Tone::negative:
            return QColor(0xc0, 0x1c, 0x28);
        case PermissionsScreen::Tone::secondary:
            break;
    }
    // Reached for secondary and for any value outside the listed tones.
    return palette.color(QPalette::PlaceholderText);
}

QPixmap StatusSymbol::draw(std::string_view iconName, PermissionsScreen::Tone tone,
                           const QPalette& palette, int size, qreal devicePixelRatio) {
    const QString name =
        QString::fromUtf8(iconName.data(), static_cast<qsizetype>(iconName.size()));
    // Symbolic icons are one-colour shapes meant to be painted in the colour of their use.
    const QIcon symbolic = QIcon::fromTheme(name + QStringLiteral("-symbolic"));
    if (symbolic.isNull()) {
        return QIcon(QStringLiteral(":/icons/permissions/") + name + QStringLiteral(".svg"))
            .pixmap(QSize(size, size), devicePixelRatio);
    }
    QPixmap pixmap = symbolic.pixmap(QSize(size, size), devicePixelRatio);
    QPainter painter(&pixmap);
    // SourceIn keeps the icon's alpha and replaces its colour, so the shape is filled with the
    // tone colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour(tone, palette));
    return pixmap;
}

}  // namespace parlo
