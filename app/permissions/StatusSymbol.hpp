#ifndef PARLO_APP_PERMISSIONS_STATUSSYMBOL_HPP
#define PARLO_APP_PERMISSIONS_STATUSSYMBOL_HPP

#include <QColor>
#include <QPalette>
#include <QPixmap>
#include <string_view>

#include "core/view/PermissionsScreen.hpp"

namespace parlo {

// The symbol beside a permission: the theme's symbolic icon of that name in the status colour,
// else the coloured one Parlo ships.
class StatusSymbol {
  public:
    static QPixmap draw(std::string_view iconName, PermissionsScreen::Tone tone,
                        const QPalette& palette, int size, qreal devicePixelRatio);
    static QColor colour(PermissionsScreen::Tone tone, const QPalette& palette);
};

}  // namespace parlo

#endif
