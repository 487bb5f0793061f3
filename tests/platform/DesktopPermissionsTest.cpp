/*
 * Checks DesktopPermissions on the test session's X display, where both permissions hold and
 * nothing is logged, and with no display name or an unusable one, where neither holds and a single
 * explanatory line is logged.
 */
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/util/CapturingLogger.hpp"
#include "platform/linux/DesktopPermissions.hpp"
#include "platform/linux/X11Display.hpp"
#include "tests/platform/DesktopTestSession.hpp"

namespace parlo {
namespace {

TEST(DesktopPermissions, AnXDisplayWithXTestGrantsBothWithoutAWord) {
    if (!test::inTestSession()) {
        GTEST_SKIP() << "needs the X display of scripts/test-session";
    }
    CapturingLogger logger;
    DesktopPermissions permissions(logger, X11Display::nameFromEnvironment());
    EXPECT_TRUE(permissions.accessibilityTrusted());
    EXPECT_TRUE(permissions.inputMonitoringGranted());
    EXPECT_TRUE(DesktopPermissions::xtestReachable(X11Display::nameFromEnvironment()));
    EXPECT_TRUE(logger.lines().empty());
}

TEST(DesktopPermissions, WithoutAnXDisplayNothingIsTrustedAndOneLineSaysWhy) {
    // Two cases: no display name at all, and the name ":9876", which both expect to find no
    // display.
    for (const std::optional<std::string>& display :
         {std::optional<std::string>(), std::optional<std::string>(":9876")}) {
        CapturingLogger logger;
        DesktopPermissions permissions(logger, display);
        // Asking three times while expecting exactly one log line shows that the reason is logged
        // once, not on every query.
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(permissions.accessibilityTrusted());
            EXPECT_FALSE(permissions.inputMonitoringGranted());
        }
        EXPECT_FALSE(DesktopPermissions::xtestReachable(display));
        EXPECT_THAT(logger.lines(),
                    ::testing::ElementsAre("Parlo: no X11 display — global shortcuts and typing "
                                           "need an X11 or XWayland session for now"));
    }
}

}  // namespace
}  // namespace parlo
