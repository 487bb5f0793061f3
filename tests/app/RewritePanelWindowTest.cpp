// The rewrite panel's real window on the session's X server, beside a separate client that has
// the keyboard focus, clicked with the test's own pointer; its timer runs on a hand-moved clock.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/hud/RewritePanelWindow.hpp"
#include "core/util/ManualMainQueue.hpp"
#include "tests/app/QtApplicationEnvironment.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/DesktopLock.hpp"
#include "tests/support/QtEvents.hpp"
#include "tests/support/Screenshots.hpp"
#include "tests/support/TestClientProcess.hpp"
#include "tests/support/X11WindowState.hpp"
#include "tests/support/XTestKeys.hpp"
#include "tests/support/XTestPointer.hpp"

// Last: Xlib's macros (Bool, Status, None) would break the Qt headers above.
#include <X11/Xlib.h>

namespace parlo {
namespace {

using namespace std::chrono_literals;

// Each test gets a fresh panel whose timers run on a ManualMainQueue over a FakeClock, so an
// auto-close fires only when the test advances the queue. Clicks go through the XTest pointer at
// screen coordinates, so the X server sees them as real input.
class RewritePanelWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both the test session's display and a QGuiApplication are needed; without either, every
        // test here is skipped before any X or Qt object is made.
        if (!test::inTestSession() || QGuiApplication::instance() == nullptr) {
            GTEST_SKIP() << "needs the X display of scripts/test-session";
        }
        // The lock is the first member declared, so it is destroyed last: the panel and the X
        // helpers are gone before the lock is released.
        lock = std::make_unique<test::DesktopLock>();
        // The lambda is the opacity source, fixed at full here; the compositor test at the end
        // passes its own source and a third argument.
        panel = std::make_unique<RewritePanelWindow>(queue, [] { return 1.0; });
    }

    // Shows the panel as the core does and waits until the X server maps it.
    void show(std::int64_t seconds, const std::vector<OutputShape>& offered) {
        // The two callbacks only record into actions and chosenShapes, which each case later
        // compares with what it expects.
        panel->show(
            seconds, offered, [this](RewriteAction action) { actions.push_back(action); },
            [this](const OutputShape& shape) { chosenShapes.push_back(shape); });
        QCoreApplication::sendPostedEvents();  // the show, queued for the GUI thread
        // The test waits on the server's map state rather than on Qt's visibility flag; a false
        // return, meaning the window never became viewable, fails the assertion.
        ASSERT_TRUE(test::processEventsUntil([&] { return mappedOnServer(); }));
    }

    // Whether the X server maps the window now (what a user would see).
    bool mappedOnServer() {
        // The view's native window id, cast to an Xlib Window so the X helpers can query it.
        return test::isViewable(keys.display(), static_cast<Window>(panel->view().winId()));
    }
    Window focusedWindow() { return test::focusedWindow(keys.display()); }

    // The point is mapped to global coordinates because the XTest pointer clicks at absolute
    // screen positions.
    void click(const QWidget& widget, QPoint at) {
        const QPoint global = widget.mapToGlobal(at);
        pointer.click(global.x(), global.y());
    }
    void click(const QWidget& widget) { click(widget, widget.rect().center()); }

    std::unique_ptr<test::DesktopLock> lock;
    test::XTestKeys keys;
    test::XTestPointer pointer;
    FakeClock clock;
    // Declared after clock because the queue is built from it, and members are constructed in
    // declaration order.
    ManualMainQueue queue{clock};
    std::unique_ptr<RewritePanelWindow> panel;
    // The Haiku case picks the menu's third action and expects shapes[2], so the menu must list
    // the offered shapes in this order.
    const std::vector<OutputShape> shapes{{"email", "Email", "Write an email.", true},
                                          {"prompt", "Prompt", "Write a prompt.", true},
                                          {"custom.1", "Haiku", "Three lines.", false}};
    std::vector<RewriteAction> actions;
    std::vector<OutputShape> chosenShapes;
};

// All four cases run against one focused client, and each shows the panel afresh, so a focus or
// timer problem left over by one case shows up in the next.
TEST_F(RewritePanelWindowTest, ItLeavesTheKeyboardWithTheFocusedClientAndClosesOnceOnAClick) {
    test::TestClientProcess client;
    client.focus();
    const Window focusBefore = focusedWindow();
    RewritePanelView& view = panel->view();

    // A case names its input and the exact reports expected from it; an empty list means no call
    // of that callback.
    struct Case {
        const char* name;
        std::vector<OutputShape> offered;
        std::function<void()> choose;
        std::vector<RewriteAction> actions;
        std::vector<OutputShape> shapes;
    };
    const Case cases[] = {
        {"Shorter",
         shapes,
         [&] { click(*view.actionButton(RewriteAction::shorter)); },
         {RewriteAction::shorter},
         {}},
        {"Fix grammar without shapes",
         {},
         [&] { click(*view.actionButton(RewriteAction::fixGrammar)); },
         {RewriteAction::fixGrammar},
         {}},
        {"Haiku",
         shapes,
         [&] {
             // The shape menu opens asynchronously, so the test waits until it is visible before
             // grabbing it and clicking inside it.
             click(*view.shapeButton());
             ASSERT_TRUE(test::processEventsUntil([&] { return view.shapeMenu()->isVisible(); }));
             test::saveScreenshot(view.shapeMenu()->grab(), "rewrite-panel-shape-menu");
             QAction* haiku = view.shapeMenu()->actions().at(2);
             // The action's geometry is in menu coordinates, so click() maps it to the screen
             // before pressing.
             click(*view.shapeMenu(), view.shapeMenu()->actionGeometry(haiku).center());
         },
         {},
         {shapes[2]}},
        {"close", shapes, [&] { click(*view.closeButton()); }, {}, {}},
    };
    // Kept across cases because the client reports everything typed so far: after the second case
    // the expected text is "kk".
    std::string typed;
    for (const Case& c : cases) {
        actions.clear();
        chosenShapes.clear();
        show(6, c.offered);
        // One menu entry per offered shape, so the case with no shapes has an empty menu.
        EXPECT_EQ(view.shapeMenu()->actions().size(), static_cast<qsizetype>(c.offered.size()));
        test::processEventsFor(300ms);  // time for any focus change to arrive
        EXPECT_EQ(focusedWindow(), focusBefore) << c.name;

        c.choose();
        // Every case, the close button included, must unmap the window.
        ASSERT_TRUE(test::processEventsUntil([&] { return !mappedOnServer(); })) << c.name;
        test::processEventsFor(300ms);  // a second report would come now
        EXPECT_EQ(actions, c.actions) << c.name;
        EXPECT_EQ(chosenShapes, c.shapes) << c.name;
        // A pending task here would be the six-second close still armed after the click.
        EXPECT_EQ(queue.pendingCount(), 0U) << c.name;  // no timer left to close it later

        // The keyboard never left the client.
        EXPECT_EQ(focusedWindow(), focusBefore) << c.name;
        // The key goes to whichever window has focus, so the client's receiving it shows the panel
        // never took the keyboard.
        keys.tap(XK_k);
        typed += "k";
        EXPECT_NO_THROW(client.waitFor("text " + test::TestClientProcess::hex(typed))) << c.name;
    }
}

TEST_F(RewritePanelWindowTest, ItStandsCentredAboveTheBottomOfTheScreenOutsideTheWindowManager) {
    show(6, shapes);
    XWindowAttributes attributes{};
    XGetWindowAttributes(keys.display(), static_cast<Window>(panel->view().winId()), &attributes);
    // An override-redirect window is neither placed nor decorated by the window manager, so the
    // panel sets its own position.
    EXPECT_TRUE(attributes.override_redirect);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The panel is 380 by 230, centred horizontally, with its lower edge 120 px above the
    // screen's. QRect's center and bottom are one short of left+width and top+height, hence the
    // +1. On a 1920×1080 screen at the origin, center().x() is 959, so x = 960−190 = 770; bottom()
    // is 1079, so y = 1080−120−230 = 730.
    EXPECT_EQ(panel->view().geometry(),
              QRect(screen.center().x() + 1 - 190, screen.bottom() + 1 - 120 - 230, 380, 230));
    test::saveScreenshot(panel->view().grab(), "rewrite-panel");
}

// The second show at 2 s restarts the six-second timer. The panel is still up at 2 s + 5999 ms and
// gone 1 ms later, 8 s after the first show; without the restart it would close at 6 s.
TEST_F(RewritePanelWindowTest, AShowTwoSecondsIntoSixKeepsItUpSixSecondsFromThere) {
    show(6, shapes);
    queue.advance(2s);
    show(6, shapes);
    queue.advance(5999ms);
    // Runs events so any unmap the advance triggered reaches the server before the check.
    test::processEventsFor(200ms);
    EXPECT_TRUE(mappedOnServer());
    queue.advance(1ms);
    EXPECT_TRUE(test::processEventsUntil([&] { return !mappedOnServer(); }));
    // A timeout closes the panel without reporting any action.
    EXPECT_TRUE(actions.empty());
}

TEST_F(RewritePanelWindowTest, WithACompositorTheWholePanelTakesTheUsersOpacity) {
    // What a compositing manager would blend: the window's own pixels with their alpha.
    double opacity = 1.0;
    // The third argument is the composited mode. The opacity lambda reads the local variable, so
    // each loop pass changes what the panel is given.
    RewritePanelWindow composited(
        queue, [&] { return opacity; }, true);
    RewritePanelView& view = composited.view();
    const QPushButton& shorter = *view.actionButton(RewriteAction::shorter);
    // Each sample shows the panel again, delivers the posted show and runs events for 50 ms before
    // grabbing, so the pixel reflects the opacity the callback returns at that moment.
    const auto alphaAt = [&](QPoint point) {
        composited.show(6, shapes, {}, {});
        QCoreApplication::sendPostedEvents();
        test::processEventsFor(50ms);
        return view.grab().toImage().pixelColor(point).alphaF();
    };
    for (const double setting : {1.0, 0.4, 0.05}) {
        opacity = setting;
        // For the three settings the expected alpha is 1.0, 0.4 and 0.2; the 0.05 setting is
        // raised to 0.2.
        const double expected = std::max(setting, 0.2);  // the slider's lowest value
        EXPECT_NEAR(alphaAt({6, view.height() / 2}), expected, 0.02) << setting;  // background
        EXPECT_NEAR(alphaAt(shorter.mapTo(&view, shorter.rect().center())), expected, 0.02)
            << setting;
        // The corner pixel stays transparent at every setting.
        EXPECT_NEAR(alphaAt({0, 0}), 0.0, 0.02) << setting;  // outside the rounded corner
        if (setting == 0.4) {
            test::saveScreenshot(view.grab(), "rewrite-panel-composited-at-40-percent");
        }
    }
}

}  // namespace
}  // namespace parlo
