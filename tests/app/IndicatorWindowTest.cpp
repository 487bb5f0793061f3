// The recording indicator's real window on the session's X server, beside a separate client that
// has the keyboard focus.

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <memory>

#include <gtest/gtest.h>

#include "app/QtMainQueue.hpp"
#include "app/hud/IndicatorWindow.hpp"
#include "core/view/IndicatorController.hpp"
#include "tests/app/QtApplicationEnvironment.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/DesktopLock.hpp"
#include "tests/support/QtEvents.hpp"
#include "tests/support/Screenshots.hpp"
#include "tests/support/TestClientProcess.hpp"
#include "tests/support/X11WindowState.hpp"
#include "tests/support/XTestKeys.hpp"

// Last: Xlib's macros (Bool, Status, None) would break the Qt headers above.
#include <X11/Xlib.h>

namespace parlo {
namespace {

using namespace std::chrono_literals;

class IndicatorWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::inTestSession() || QGuiApplication::instance() == nullptr) {
            GTEST_SKIP() << "needs the X display of scripts/test-session";
        }
        lock = std::make_unique<test::DesktopLock>();
        window = std::make_unique<IndicatorWindow>([this] { return opacity; });
        queue = std::make_unique<QtMainQueue>();
        indicator = std::make_unique<IndicatorController>(*window, *queue);
    }

    // Whether the X server maps the window now (what a user would see).
    bool mappedOnServer() {
        return test::isViewable(x.display(), static_cast<Window>(window->winId()));
    }
    Window focusedWindow() { return test::focusedWindow(x.display()); }

    std::unique_ptr<test::DesktopLock> lock;
    test::XTestKeys x;
    double opacity = 1.0;
    std::unique_ptr<IndicatorWindow> window;
    std::unique_ptr<QtMainQueue> queue;
    std::unique_ptr<IndicatorController> indicator;
};

TEST_F(IndicatorWindowTest, ShowingItLeavesTheKeyboardWithTheFocusedClient) {
    test::TestClientProcess client;
    client.focus();
    const Window focusBefore = focusedWindow();

    indicator->showRecording(0.1F);
    ASSERT_TRUE(test::processEventsUntil([&] { return mappedOnServer(); }));
    test::processEventsFor(300ms);  // time for any focus change to arrive
    EXPECT_EQ(focusedWindow(), focusBefore);

    // Keys still reach the client while the indicator is up.
    x.tap(XK_k);
    EXPECT_NO_THROW(client.waitFor("text x6b"));

    // The window manager never handles it: no focus, no decoration, on every desktop.
    XWindowAttributes attributes{};
    XGetWindowAttributes(x.display(), static_cast<Window>(window->winId()), &attributes);
    EXPECT_TRUE(attributes.override_redirect);
    EXPECT_EQ(attributes.width, 320);
    EXPECT_EQ(attributes.height, 32);

    indicator->hide();
    EXPECT_TRUE(test::processEventsUntil([&] { return !mappedOnServer(); }));
}

TEST_F(IndicatorWindowTest, WithoutACompositorTheCapsuleIsCutOutOfAnOpaqueWindow) {
    ASSERT_FALSE(window->composited());  // a bare Xvfb has no compositing manager
    indicator->showNotice("Microphone unavailable — enable Parlo in Sound settings");
    ASSERT_TRUE(test::processEventsUntil([&] { return mappedOnServer(); }));
    const QRect frame = window->geometry();
    window->hide();
    test::processEventsUntil([&] { return !mappedOnServer(); });
    const QImage before = QGuiApplication::primaryScreen()
                              ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                              .toImage();
    window->show();
    test::processEventsUntil([&] { return mappedOnServer(); });
    test::processEventsFor(200ms);
    const QImage after = QGuiApplication::primaryScreen()
                             ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                             .toImage();
    test::saveScreenshot(after, "indicator-on-screen-without-compositor");

    // The corners outside the rounded shape show what lies beneath, not a black rectangle; the
    // middle is the capsule.
    EXPECT_EQ(after.pixel(0, 0), before.pixel(0, 0));
    EXPECT_EQ(after.pixel(frame.width() - 1, frame.height() - 1),
              before.pixel(frame.width() - 1, frame.height() - 1));
    EXPECT_NE(after.pixel(frame.width() / 2, 2), before.pixel(frame.width() / 2, 2));
}

TEST_F(IndicatorWindowTest, EveryModeRendersAtItsSize) {
    struct Case {
        std::function<void()> show;
        QSize size;
        const char* name;
    };
    const Case cases[] = {
        {[&] { indicator->showRecording(0.1F); }, {320, 32}, "indicator-recording"},
        {[&] { indicator->showDownloading(0.4); }, {320, 52}, "indicator-download"},
        {[&] { indicator->showDownloading(std::nullopt); },
         {320, 52},
         "indicator-download-indeterminate"},
        {[&] { indicator->showNotice("Accessibility enabled — restarting Parlo to apply…"); },
         {360, 48},
         "indicator-notice"},
        {[&] {
             indicator->showNotice(
                 "No speech detected. The microphone may be muted, or the recording was too "
                 "short or too quiet to transcribe — try again a little closer.");
         },
         {360, 48},
         "indicator-notice-long"},
    };
    for (const Case& c : cases) {
        c.show();
        test::processEventsFor(150ms);  // the level bar eases in
        EXPECT_EQ(window->size(), c.size) << c.name;
        test::saveScreenshot(window->grab(), c.name);
    }
}

TEST_F(IndicatorWindowTest, TheLevelBarFillsFivefoldAndClamps) {
    // The bar's track is 120 pixels wide after the dot; count its accent-coloured pixels.
    const auto filled = [&](float level) {
        indicator->showRecording(level);
        test::processEventsFor(200ms);
        const QImage image = window->grab().toImage();
        int count = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, image.height() / 2);
            count += colour.blue() > 180 && colour.red() < 120 ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(filled(-1.0F), 0);
    EXPECT_NEAR(filled(0.1F), 60, 4);
    EXPECT_NEAR(filled(0.2F), 120, 4);
    EXPECT_NEAR(filled(3.0F), 120, 4);
}

TEST_F(IndicatorWindowTest, WithACompositorTheWholeCapsuleTakesTheUsersOpacity) {
    // What a compositing manager would blend: the window's own pixels with their alpha.
    IndicatorWindow composited([this] { return opacity; }, true);
    IndicatorController shown(composited, *queue);
    const auto alphaAt = [&](QPoint point) {
        shown.showRecording(0.0F);
        test::processEventsFor(50ms);
        return composited.grab().toImage().pixelColor(point).alphaF();
    };
    for (const double setting : {1.0, 0.4, 0.05}) {
        opacity = setting;
        const double expected = std::max(setting, 0.2);            // the slider's lowest value
        EXPECT_NEAR(alphaAt({8, 16}), expected, 0.02) << setting;  // the background
        EXPECT_NEAR(alphaAt({0, 0}), 0.0, 0.02) << setting;        // outside the capsule
    }
    test::saveScreenshot(composited.grab(), "indicator-recording-composited-at-5-percent");
}

}  // namespace
}  // namespace parlo
