// The rewrite panel's decisions: its place, how long it stays up, and that a choice is reported
// once, against a window spy and a hand-moved clock.

#include <vector>

#include <gtest/gtest.h>

#include "core/util/ManualMainQueue.hpp"
#include "core/view/RewritePanelController.hpp"

namespace parlo {
namespace {

using namespace std::chrono_literals;
using Point = RewritePanelSurface::Point;
using Rect = RewritePanelSurface::Rect;

// present keeps the shapes and the choices handle so a test can press buttons later. The size is
// fixed at 380×230 for the placement arithmetic.
class SurfaceSpy final : public RewritePanelSurface {
  public:
    void present(const std::vector<OutputShape>& shownShapes,
                 RewritePanelChoices choices) override {
        shapes = shownShapes;
        press = std::move(choices);
    }
    Size size() const override { return {380, 230}; }
    std::optional<Rect> primaryScreen() const override { return screen; }
    void moveTo(Point point) override { position = point; }
    void showWithoutFocus() override { shown = true; }
    void orderOut() override {
        shown = false;
        ++hides;
    }

    std::optional<Rect> screen = Rect{0, 0, 1280, 1024};
    std::vector<OutputShape> shapes;
    RewritePanelChoices press;
    Point position;
    bool shown = false;
    int hides = 0;
};

class RewritePanelControllerTest : public ::testing::Test {
  protected:
    // Each show passes the fixture's shapes and appends every reported action or shape to its
    // list.
    void show(std::chrono::seconds seconds) {
        panel.show(
            seconds, shapes, [this](RewriteAction action) { actions.push_back(action); },
            [this](const OutputShape& shape) { chosenShapes.push_back(shape); });
    }

    FakeClock clock;
    ManualMainQueue queue{clock};
    SurfaceSpy surface;
    RewritePanelController panel{surface, queue};
    std::vector<OutputShape> shapes{{"email", "Email", "Write an email.", true},
                                    {"custom.1", "Haiku", "Three lines.", false}};
    std::vector<RewriteAction> actions;
    std::vector<OutputShape> chosenShapes;
};

TEST_F(RewritePanelControllerTest, ItIsCentred120PixelsAboveTheBottomOfThePrimaryScreen) {
    surface.screen = Rect{1920, 0, 1280, 1024};
    show(6s);
    // Centred horizontally: 1920 + (1280 − 380) / 2 = 2370. The panel's bottom sits 120 above the
    // screen bottom: y = 1024 − 120 − 230 = 674.
    EXPECT_EQ(surface.position, (Point{1920 + 450, 1024 - 120 - 230}));
    EXPECT_TRUE(surface.shown);
    EXPECT_EQ(surface.shapes, shapes);
}

// The panel closes exactly at the duration given to show, and a timeout reports no action and no
// shape.
TEST_F(RewritePanelControllerTest, ItCloses3SecondsAfterShowWithoutAChoice) {
    show(3s);
    queue.advance(2999ms);
    EXPECT_TRUE(surface.shown);
    queue.advance(1ms);
    EXPECT_FALSE(surface.shown);
    EXPECT_TRUE(actions.empty());
    EXPECT_TRUE(chosenShapes.empty());
}

// The second show at 2 s restarts the timer, so the panel closes at 8 s, not 6 s. hides == 1 shows
// the first timer never fired.
TEST_F(RewritePanelControllerTest, AShowTwoSecondsIntoSixKeepsItUpSixFromTheSecond) {
    show(6s);
    queue.advance(2s);
    show(6s);
    queue.advance(5999ms);
    EXPECT_TRUE(surface.shown);
    queue.advance(1ms);
    EXPECT_FALSE(surface.shown);
    EXPECT_EQ(surface.hides, 1);
}

TEST_F(RewritePanelControllerTest, EachChoiceClosesAtOnceAndIsReportedOnce) {
    struct Case {
        const char* name;
        std::function<void(const RewritePanelChoices&)> press;
        std::vector<RewriteAction> actions;
        std::vector<OutputShape> shapes;
    };
    const Case cases[] = {
        {"Shorter",
         [](const auto& press) { press.action(RewriteAction::shorter); },
         {RewriteAction::shorter},
         {}},
        {"Haiku", [&](const auto& press) { press.shape(shapes[1]); }, {}, {shapes[1]}},
        {"close", [](const auto& press) { press.close(); }, {}, {}},
    };
    for (const Case& c : cases) {
        actions.clear();
        chosenShapes.clear();
        show(6s);
        // A copy of the handle taken before pressing stands for clicks already queued when the
        // panel closed.
        const RewritePanelChoices press = surface.press;
        c.press(press);
        EXPECT_FALSE(surface.shown) << c.name;
        EXPECT_EQ(queue.pendingCount(), 0U) << c.name;  // no timer left to close it later

        // Clicks that were already on their way find the panel closed.
        c.press(press);
        press.action(RewriteAction::longer);
        EXPECT_EQ(actions, c.actions) << c.name;
        EXPECT_EQ(chosenShapes, c.shapes) << c.name;
    }
}

// The action handler shows the panel again during the press. Whatever the controller does on a
// press must leave that new show standing, with a fresh 6 s timer.
TEST_F(RewritePanelControllerTest, AHandlerThatShowsThePanelAgainKeepsItUp) {
    panel.show(
        6s, shapes, [this](RewriteAction) { show(6s); }, [](const OutputShape&) {});
    surface.press.action(RewriteAction::summarize);
    EXPECT_TRUE(surface.shown);
    queue.advance(6s);
    EXPECT_FALSE(surface.shown);
}

}  // namespace
}  // namespace parlo
