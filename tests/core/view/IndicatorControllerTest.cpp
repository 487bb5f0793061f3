// The recording indicator's decisions: size and place per mode, and its hide timers, against a
// window spy and a hand-moved clock.

#include <gtest/gtest.h>

#include "core/util/ManualMainQueue.hpp"
#include "core/view/IndicatorController.hpp"

namespace parlo {
namespace {

using namespace std::chrono_literals;
using Size = IndicatorLayout::Size;
using Point = IndicatorLayout::Point;

// Records what the controller asks of the window instead of drawing anything. The show, hide and
// move counters let a test tell a first placement from an in-place update.
class SurfaceSpy final : public IndicatorSurface {
  public:
    Size contentSize() const override { return size_; }
    void setContentSize(Size size) override { size_ = size; }
    void moveTo(Point position) override {
        position_ = position;
        ++moves;
    }
    // Tests reset or replace `screen` to stand for no screen or for rearranged screens between
    // calls.
    std::optional<IndicatorLayout::Rect> primaryScreen() const override { return screen; }
    void render(const IndicatorMode& mode) override { shownMode = mode; }
    bool isShown() const override { return shown; }
    void showWithoutFocus() override {
        shown = true;
        ++shows;
    }
    void orderOut() override {
        shown = false;
        ++hides;
    }

    Point position() const { return position_; }

    // A 1280×1024 screen at the origin, so the centring arithmetic in the tests works from a known
    // width.
    std::optional<IndicatorLayout::Rect> screen = IndicatorLayout::Rect{0, 0, 1280, 1024};
    IndicatorMode shownMode;
    bool shown = false;
    int shows = 0;
    int hides = 0;
    int moves = 0;

  private:
    Size size_;
    Point position_;
};

// Timers only fire when a test calls queue.advance, because the queue runs on the FakeClock. The
// controller is declared last because members are built in declaration order, and it takes the
// surface and the queue.
class IndicatorControllerTest : public ::testing::Test {
  protected:
    FakeClock clock;
    ManualMainQueue queue{clock};
    SurfaceSpy surface;
    IndicatorController indicator{surface, queue};
};

// Centring works from the screen width: recording is 320 wide, so x = (1280 − 320) / 2 = 480, and
// y stays at 60.
TEST_F(IndicatorControllerTest, EachModeHasItsSizeCentredNearTheTopOfTheScreen) {
    indicator.showRecording(0.0F);
    EXPECT_EQ(surface.contentSize(), (Size{320, 32}));
    EXPECT_EQ(surface.position(), (Point{480, 60}));
    EXPECT_TRUE(surface.shown);

    indicator.showDownloading(std::nullopt);
    EXPECT_EQ(surface.contentSize(), (Size{320, 52}));
    EXPECT_EQ(surface.shownMode, IndicatorMode(DownloadRow{std::nullopt}));

    indicator.showNotice("Microphone unavailable");  // grows and is centred again
    EXPECT_EQ(surface.contentSize(), (Size{360, 48}));
    // The notice is 360 wide, so x = (1280 − 360) / 2 = 460.
    EXPECT_EQ(surface.position(), (Point{460, 60}));
    // Later modes re-render and resize the visible window; only the first show calls
    // showWithoutFocus.
    EXPECT_EQ(surface.shows, 1);  // shown once, then changed in place
}

TEST_F(IndicatorControllerTest, UpdatesOfTheSameSizeKeepTheWindowWhereItIs) {
    indicator.showRecording(0.0F);
    // The screen changes, but the next three updates keep the 320×32 size, so no new placement
    // happens and `moves` stays at the one from the first show.
    surface.screen = IndicatorLayout::Rect{0, 0, 1920, 1080};  // the screens were rearranged
    for (const float level : {0.1F, 0.2F, 0.05F}) {
        indicator.showRecording(level);
    }
    EXPECT_EQ(surface.moves, 1);
    EXPECT_EQ(surface.shownMode, IndicatorMode(RecordingRow{0.05F}));
    indicator.showNotice("Done");  // a new size takes the new screen into account
    // The larger notice size triggers a new placement on the new screen: (1920 − 360) / 2 = 780.
    EXPECT_EQ(surface.position(), (Point{780, 60}));
}

// After the hide the clock reaches 1.4 s, well past the 500 ms delay. `hides` is still 0, which
// proves the show cancelled the pending hide rather than letting it fire and then showing again.
TEST_F(IndicatorControllerTest, HideWaitsHalfASecondAndAShowInBetweenKeepsTheWindowUp) {
    indicator.showRecording(0.0F);
    indicator.hide();
    queue.advance(400ms);
    indicator.showRecording(0.0F);  // the next recording starts at once
    queue.advance(1s);
    EXPECT_TRUE(surface.shown);
    EXPECT_EQ(surface.hides, 0);

    indicator.hide();
    // 499 ms then 1 ms puts the hide at exactly 500 ms after hide().
    queue.advance(499ms);
    EXPECT_TRUE(surface.shown);
    queue.advance(1ms);
    EXPECT_FALSE(surface.shown);
}

// Trace: the first notice would hide at 2.5 s and the second at 3.5 s. At 3 s the window is still
// up, so the first timer was replaced, and the last 500 ms reaches 3.5 s.
TEST_F(IndicatorControllerTest, ANoticeStaysTwoAndAHalfSecondsAfterTheLatestOne) {
    indicator.showNotice("First");
    queue.advance(1s);
    indicator.showNotice("Second");
    queue.advance(2s);
    EXPECT_TRUE(surface.shown);
    EXPECT_EQ(surface.shownMode, IndicatorMode(NoticeRow{"Second"}));
    queue.advance(500ms);
    EXPECT_FALSE(surface.shown);
    EXPECT_EQ(surface.hides, 1);
    EXPECT_EQ(queue.pendingCount(), 0U);  // at most one hide was ever pending
}

// A notice hides itself after 2.5 s, but the download shown afterwards keeps the window up for all
// 10 s.
TEST_F(IndicatorControllerTest, AShowCancelsTheNoticesHide) {
    indicator.showNotice("Accessibility enabled");
    indicator.showDownloading(0.5);
    queue.advance(10s);
    EXPECT_TRUE(surface.shown);
}

// With no screen, nothing is placed. The next update has the same size yet still places the
// window, because it was never placed: x = 100 + (800 − 320) / 2 = 340.
TEST_F(IndicatorControllerTest, WithoutAScreenTheWindowIsPlacedOnceOneAppears) {
    surface.screen.reset();
    indicator.showRecording(0.0F);
    EXPECT_EQ(surface.moves, 0);
    surface.screen = IndicatorLayout::Rect{100, 0, 800, 600};
    indicator.showRecording(0.1F);
    EXPECT_EQ(surface.position(), (Point{340, 60}));
}

// The cases put half a bar at level 0.1 and a full bar at 0.2. Anything louder stays full, and
// negative or NaN levels are empty.
TEST(IndicatorLayout, BarsAreClampedToTheirTrack) {
    struct Case {
        float level;
        double fill;
    };
    for (const Case& c :
         {Case{0.0F, 0.0}, Case{0.1F, 0.5}, Case{0.2F, 1.0}, Case{0.7F, 1.0}, Case{-0.3F, 0.0}}) {
        EXPECT_NEAR(IndicatorLayout::levelFill(c.level), c.fill, 1e-6) << c.level;
    }
    EXPECT_DOUBLE_EQ(IndicatorLayout::levelFill(std::numeric_limits<float>::quiet_NaN()), 0.0);
    // An unknown progress stays unknown; known progress is clamped into [0, 1].
    EXPECT_EQ(IndicatorLayout::progressFill(std::nullopt), std::nullopt);
    EXPECT_EQ(IndicatorLayout::progressFill(1.3), 1.0);
    EXPECT_EQ(IndicatorLayout::progressFill(-0.2), 0.0);
    EXPECT_EQ(IndicatorLayout::progressFill(0.25), 0.25);
}

}  // namespace
}  // namespace parlo
