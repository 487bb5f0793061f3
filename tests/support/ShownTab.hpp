#ifndef PARLO_TESTS_SUPPORT_SHOWNTAB_HPP
#define PARLO_TESTS_SUPPORT_SHOWNTAB_HPP

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <memory>
#include <string_view>

#include "app/settings/FormStyle.hpp"
#include "tests/support/QtEvents.hpp"
#include "tests/support/Screenshots.hpp"

namespace parlo::test {

// A settings tab as the settings window places it: capped, in a page of the window's size.
class ShownTab {
  public:
    explicit ShownTab(QWidget* tab) : tab_(tab), page_(FormStyle::capped(tab)) {
        page_->resize(980, 600);
    }
    // True once the page is on screen.
    bool show() {
        page_->show();
        return processEventsUntil([this] { return page_->isVisible(); });
    }
    void hide() { page_->hide(); }
    // build/screenshots/<name>.png of the whole tab, also the part a short window scrolls to.
    void save(std::string_view name) {
        // Lay out what changed since the last events, as the window would before painting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        saveScreenshot(tab_->grab(), name);
    }

  private:
    QWidget* tab_;  // owned by page_
    std::unique_ptr<QWidget> page_;
};

}  // namespace parlo::test

#endif
