#ifndef PARLO_APP_TRAY_MENUBUILDER_HPP
#define PARLO_APP_TRAY_MENUBUILDER_HPP

#include <QMenu>
#include <functional>
#include <vector>

#include "core/view/MenuRow.hpp"

namespace parlo {

// Fills a Qt menu with rows, replacing what it held. Chosen buttons call `onCommand`.
class MenuBuilder {
  public:
    using Handler = std::function<void(const MenuCommand&)>;

    static void fill(QMenu& menu, const std::vector<MenuRow>& rows, const Handler& onCommand);
};

}  // namespace parlo

#endif
