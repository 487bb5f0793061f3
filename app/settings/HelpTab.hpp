#ifndef PARLO_APP_SETTINGS_HELPTAB_HPP
#define PARLO_APP_SETTINGS_HELPTAB_HPP

#include <QWidget>

namespace parlo {

// How to use Parlo, in short sections of bullet lines; static text.
class HelpTab final : public QWidget {
  public:
    explicit HelpTab(QWidget* parent = nullptr);
};

}  // namespace parlo

#endif
