/*
 * Checks the PulseAudio device query against the test session's server. The listing must hold only
 * the virtual microphone "mic", marked as default, with no monitors. A server path with no
 * listener, or one whose listener never answers, must yield an empty list and no permission before
 * the deadline.
 */
#include <algorithm>
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "platform/linux/PulseServerQuery.hpp"
#include "tests/platform/PulseTestSignals.hpp"
#include "tests/support/SilentSocketServer.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

class PulseServerQueryTest : public ::testing::Test {
  protected:
    // Skipping in SetUp ends each test of the fixture before its body runs, so no query is made
    // outside the test session.
    void SetUp() override {
        if (!test::haveTestSoundServer()) {
            GTEST_SKIP() << "needs the sound server of scripts/test-session";
        }
    }
};

TEST_F(PulseServerQueryTest, ListsTheMicrophonesWithTheDefaultMarkedAndNoMonitors) {
    const std::vector<InputDevice> devices = PulseServerQuery::listInputDevices();
    // Exactly one device: any monitor source would raise this count, so the 1 also proves monitors
    // are left out.
    ASSERT_EQ(devices.size(), 1U);
    EXPECT_EQ(devices[0].uid, "mic");
    EXPECT_FALSE(devices[0].name.empty());
    EXPECT_TRUE(devices[0].isDefault);
    EXPECT_TRUE(PulseServerQuery::microphoneAuthorized());
}

// No server, or one that never answers: no devices and no permission, within the deadline.
TEST_F(PulseServerQueryTest, AServerThatIsMissingOrSilentGivesNothing) {
    test::TempDir dir;
    test::SilentSocketServer silent(dir / "silent.sock");
    for (const std::string& server :
         {"unix:" + (dir / "nobody.sock").string(), "unix:" + (dir / "silent.sock").string()}) {
        // 300 ms for each call; against the silent server the calls can only end by this deadline.
        const auto timeout = std::chrono::milliseconds(300);
        EXPECT_TRUE(PulseServerQuery::listInputDevices(server, timeout).empty()) << server;
        EXPECT_FALSE(PulseServerQuery::microphoneAuthorized(server, timeout)) << server;
    }
}

}  // namespace
}  // namespace parlo
