#ifndef PARLO_APP_SETTINGS_PENDINGTAB_HPP
#define PARLO_APP_SETTINGS_PENDINGTAB_HPP

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "app/settings/FormStyle.hpp"

namespace parlo {

// Holds the place of a tab whose page comes in a later version, saying what it will hold.
class PendingTab final : public QWidget {
  public:
    PendingTab(const QString& heading, const QString& description) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(FormStyle::heading(heading));
        layout->addWidget(FormStyle::caption(description));
        layout->addStretch(1);
    }
};

}  // namespace parlo

#endif
