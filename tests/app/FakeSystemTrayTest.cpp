// The test system tray against the client it stands in for: Qt's own QSystemTrayIcon, which on
// an X display without a StatusNotifierWatcher docks through the XEmbed tray protocol.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWindow>
#include <chrono>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/DesktopLock.hpp"
#include "tests/support/FakeSystemTray.hpp"
#include "tests/support/QtEvents.hpp"
#include "tests/support/XTestKeys.hpp"

namespace parlo {
namespace {

using namespace std::chrono_literals;

using test::processEventsUntil;

class FakeSystemTrayTest : public ::testing::Test {
  protected:
    // The window of Qt's tray icon, once it has one (Qt gives it this object name).
    static const QWindow* trayWindow() {
        for (const QWindow* window : QGuiApplication::allWindows()) {
            if (window->objectName() == "QSystemTrayIconSysWindow") {
                return window;
            }
        }
        return nullptr;
    }

    void SetUp() override {
        if (!test::inTestSession() || QCoreApplication::instance() == nullptr) {
            GTEST_SKIP() << "needs the X display of scripts/test-session";
        }
        lock = std::make_unique<test::DesktopLock>();
        tray = std::make_unique<test::FakeSystemTray>();
        QPixmap pixmap(22, 22);
        pixmap.fill(Qt::red);
        icon = std::make_unique<QSystemTrayIcon>(QIcon(pixmap));
    }

    std::unique_ptr<test::DesktopLock> lock;
    std::unique_ptr<test::FakeSystemTray> tray;
    std::unique_ptr<QSystemTrayIcon> icon;  // needs the application; goes before the tray
};

TEST_F(FakeSystemTrayTest, QtDocksItsIconAndHearsAClickOnIt) {
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    icon->show();
    // Qt docks a first window and replaces it with a translucent one a moment later, so the icon
    // is the tray window Qt shows now, and the tray must hold that one alone.
    unsigned long docked = 0;
    ASSERT_TRUE(processEventsUntil([&] {
        const QWindow* window = trayWindow();
        const auto icons = tray->icons();
        docked = window != nullptr ? window->winId() : 0;
        return window != nullptr && window->isExposed() && icons.size() == 1 &&
               icons.front() == docked;
    })) << tray->icons().size()
        << " icons docked";

    test::XTestKeys x;  // its display also carries the pointer
    Display* display = x.display();
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, docked, &attributes);
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_EQ(attributes.width, test::FakeSystemTray::kIconSize);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display, docked, &root, &parent, &children, &count);
    XFree(children);
    EXPECT_EQ(parent, tray->hostWindow());

    bool triggered = false;
    QObject::connect(icon.get(), &QSystemTrayIcon::activated,
                     [&](QSystemTrayIcon::ActivationReason why) {
                         triggered = triggered || why == QSystemTrayIcon::Trigger;
                     });
    int centerX = 0;
    int centerY = 0;
    Window child = 0;
    XTranslateCoordinates(display, docked, root, attributes.width / 2, attributes.height / 2,
                          &centerX, &centerY, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), centerX, centerY, 0);
    XTestFakeButtonEvent(display, Button1, 1, 0);
    XTestFakeButtonEvent(display, Button1, 0, 0);
    XSync(display, 0);
    EXPECT_TRUE(processEventsUntil([&] { return triggered; }));
}

TEST_F(FakeSystemTrayTest, AHiddenIconLeavesTheTray) {
    icon->show();
    ASSERT_TRUE(processEventsUntil([&] { return !tray->icons().empty(); }));
    icon->hide();
    EXPECT_TRUE(processEventsUntil([&] { return tray->icons().empty(); }));
    EXPECT_FALSE(tray->dockings().empty());  // the history keeps what left
}

}  // namespace
}  // namespace parlo
