// A sound server that accepts the connection and never answers makes the bring-up hang: the
// capture gives up at its deadline, stays wedged while the bring-up hangs, and recovers by itself
// once that bring-up ends.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/audio/AudioCapture.hpp"
#include "core/audio/AudioCaptureError.hpp"
#include "core/settings/UserDefaults.hpp"
#include "core/util/CapturingLogger.hpp"
#include "platform/linux/PulseAudioInput.hpp"
#include "tests/platform/PulseTestSignals.hpp"
#include "tests/support/Eventually.hpp"
#include "tests/support/MicFeeder.hpp"
#include "tests/support/SilentSocketServer.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

namespace fs = std::filesystem;

bool throwsStartTimedOut(AudioCapture& capture) {
    try {
        capture.start();
    } catch (const AudioCaptureError& error) {
        return error.kind() == AudioCaptureError::Kind::startTimedOut;
    } catch (const std::exception&) {
        return false;
    }
    return false;
}

// Points `link` at `target`, replacing what it pointed at in one step.
void repoint(const fs::path& link, const fs::path& target) {
    const fs::path fresh = link.string() + ".new";
    fs::create_symlink(target, fresh);
    fs::rename(fresh, link);
}

TEST(PulseAudioWatchdog, HungServerWedgesTheCaptureUntilTheBringUpEndsThenItRecords) {
    if (!test::haveTestSoundServer()) {
        GTEST_SKIP() << "needs the sound server of scripts/test-session";
    }
    const std::string realServer = std::getenv("PULSE_SERVER");
    ASSERT_EQ(realServer.rfind("unix:", 0), 0U) << realServer;

    test::TempDir dir;
    CapturingLogger logger;
    UserDefaults settings(dir / "defaults.json", logger);
    // The input reaches its server through a symbolic link: first to the silent one, later to
    // the real one, so that the capture's next bring-up can succeed.
    test::SilentSocketServer silent(dir / "silent.sock");
    const fs::path link = dir / "server";
    fs::create_symlink(dir / "silent.sock", link);
    // A deadline the real server meets even under load; the silent one never answers at all.
    AudioCapture capture(60, std::chrono::seconds(5),
                         std::make_shared<PulseAudioInput>("unix:" + link.string()), settings);

    EXPECT_TRUE(throwsStartTimedOut(capture)) << "past the deadline";
    silent.acceptPending();
    ASSERT_EQ(silent.connectionCount(), 1U);
    EXPECT_TRUE(throwsStartTimedOut(capture)) << "wedged: fails at once";
    EXPECT_EQ(silent.connectionCount(), 1U);

    repoint(link, realServer.substr(5));
    silent.hangUp();  // the hung bring-up fails now
    ASSERT_TRUE(test::eventually([&] { return !throwsStartTimedOut(capture); }));

    const std::vector<std::int16_t> ramp = test::recognisableRamp(4000, 5);
    const test::MicFeeder feeder(ramp, test::MicFeeder::Pace::realTime);  // the ramp stays in
    EXPECT_TRUE(test::eventually([&] { return test::containsSignal(capture.snapshot(), ramp); }));
    capture.stop();
}

}  // namespace
}  // namespace parlo
