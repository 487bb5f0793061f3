// The settings window's frame: tabs in the window's order, opening on a named tab, and the
// selected tab told back to the state.

#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <memory>

#include <gtest/gtest.h>

#include "app/settings/SettingsWindow.hpp"
#include "tests/app/QtApplicationEnvironment.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/QtEvents.hpp"
#include "tests/support/Screenshots.hpp"

namespace parlo {
namespace {

class SettingsWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::inTestSession() || QApplication::instance() == nullptr) {
            GTEST_SKIP() << "needs the X display of scripts/test-session";
        }
        window =
            std::make_unique<SettingsWindow>([this](SettingsTab tab) { chosen.push_back(tab); });
    }
    std::vector<SettingsTab> chosen;
    std::unique_ptr<SettingsWindow> window;
};

TEST_F(SettingsWindowTest, OpensAtItsIdealSizeAndSaysWhereSettingsAreMeanwhile) {
    window->present(SettingsTab::general);
    ASSERT_TRUE(test::processEventsUntil([&] { return window->isVisible(); }));
    EXPECT_EQ(window->size(), SettingsWindow::idealSize);
    EXPECT_EQ(window->QWidget::minimumSize(), SettingsWindow::minimumSize);
    EXPECT_EQ(window->currentTab(), std::nullopt);
    test::saveScreenshot(window->grab(), "settings-window");
    window->hide();
}

TEST_F(SettingsWindowTest, TabsKeepTheWindowsOrderAndOpenOnTheNamedOne) {
    // Added out of order, as the issues that fill them land.
    window->addTab(SettingsTab::transcribe, new QLabel(QStringLiteral("transcribe")));
    window->addTab(SettingsTab::general, new QLabel(QStringLiteral("general")));
    window->addTab(SettingsTab::about, new QLabel(QStringLiteral("about")));
    auto* tabs = window->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "General");
    EXPECT_EQ(tabs->tabText(1), "Transcribe");
    EXPECT_EQ(tabs->tabText(2), "About");

    window->present(SettingsTab::transcribe);
    EXPECT_EQ(window->currentTab(), SettingsTab::transcribe);
    window->present(SettingsTab::stats);  // not there yet: stays where it is
    EXPECT_EQ(window->currentTab(), SettingsTab::transcribe);

    tabs->setCurrentIndex(2);  // the user picks About
    ASSERT_FALSE(chosen.empty());
    EXPECT_EQ(chosen.back(), SettingsTab::about);
    window->hide();
}

}  // namespace
}  // namespace parlo
