// The STT tab and the microphone picker on real widgets, with the session's sound server.

#include <QApplication>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "app/settings/MicrophonePicker.hpp"
#include "app/settings/SpeechTab.hpp"
#include "core/util/CapturingLogger.hpp"
#include "platform/linux/PulseServerQuery.hpp"
#include "tests/app/QtApplicationEnvironment.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/PasteboardSpy.hpp"
#include "tests/support/QtEvents.hpp"
#include "tests/support/Screenshots.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using namespace std::chrono_literals;

// Settings and changes are built in SetUp, after the skip check, so skipped tests never create
// them.
class SpeechTabTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::inTestSession() || QApplication::instance() == nullptr) {
            GTEST_SKIP() << "needs the X display and sound server of scripts/test-session";
        }
        settings = std::make_unique<UserDefaults>(dir / "Parlo/defaults.json", logger);
        changes = std::make_unique<SettingsChanges>(*settings);
    }

    std::unique_ptr<SpeechTab> makeTab() {
        // The first check always reports success. The second, which the checks test shows feeding
        // the language-model status, blocks on a pool thread until releaseCheck is set, then
        // returns an error message.
        return std::make_unique<SpeechTab>(
            *settings, *changes, pasteboard,
            SpeechTab::Checks{[] { return true; },
                              [this]() -> std::optional<std::string> {
                                  // A server that takes its time, as a real one may.
                                  while (!releaseCheck) {
                                      // Polls every millisecond, so the check ends soon after
                                      // release.
                                      std::this_thread::sleep_for(1ms);
                                  }
                                  return "no server answers at http://127.0.0.1:8080/v1";
                              }});
    }

    void TearDown() override {
        // Releases any check still blocked, then waits for the pool, so no task reads this fixture
        // after its members are destroyed.
        releaseCheck = true;
        QThreadPool::globalInstance()->waitForDone();
    }

    test::TempDir dir;
    CapturingLogger logger;
    std::unique_ptr<UserDefaults> settings;
    std::unique_ptr<SettingsChanges> changes;
    test::PasteboardSpy pasteboard;
    // Atomic because a pool thread reads it while the test thread writes it.
    std::atomic<bool> releaseCheck = false;
};

TEST_F(SpeechTabTest, TheEngineChoiceShowsItsSectionAndFollowsOtherWriters) {
    const auto tab = makeTab();
    tab->show();
    // A new settings file starts on the "system" engine, with the Whisper section hidden.
    EXPECT_EQ(tab->engineBox().currentData().toString(), "system");
    EXPECT_FALSE(tab->whisperSection().isVisible());
    EXPECT_TRUE(tab->systemCaption().isVisible());

    // Index 1 of the engine box is Whisper; choosing it writes the setting at once and swaps the
    // sections.
    tab->engineBox().setCurrentIndex(1);  // the user picks Whisper
    EXPECT_EQ(settings->string("sttEngine"), "whisper");
    EXPECT_TRUE(tab->whisperSection().isVisible());
    EXPECT_FALSE(tab->systemCaption().isVisible());
    tab->modelBox().setCurrentIndex(2);
    EXPECT_EQ(settings->string("whisperModel"), "openai_whisper-base.en");

    // A second UserDefaults on the same file stands in for another process; the tab learns of its
    // writes only through the file.
    UserDefaults other(settings->file(), logger);  // another process
    other.set("sttEngine", "system");
    other.set("whisperModel", "openai_whisper-large-v3");
    EXPECT_TRUE(test::processEventsUntil([&] {
        return tab->engineBox().currentData().toString() == "system" &&
               tab->modelBox().currentData().toString() == "openai_whisper-large-v3";
    }));
    EXPECT_FALSE(tab->whisperSection().isVisible());
    releaseCheck = true;
}

// A 10 ms timer counts ticks while the language check is held. At least 10 ticks in 300 ms shows
// the GUI thread was not blocked by the waiting check.
TEST_F(SpeechTabTest, ChecksRunOffTheGuiThreadAndReportTheirFindings) {
    const auto tab = makeTab();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    tab->show();
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return tab->systemModelStatus().text().startsWith("Status: installed"); }));
    // The language model is still being asked, and the event loop keeps running meanwhile.
    test::processEventsFor(300ms);
    // While held, the language-model status reads "Checking…"; once released, the check's message
    // is shown in parentheses.
    EXPECT_EQ(tab->languageModelStatus().text(), "Checking…");
    EXPECT_GE(ticks, 10);
    releaseCheck = true;
    EXPECT_TRUE(test::processEventsUntil([&] {
        return tab->languageModelStatus().text() ==
               "Status: unavailable (no server answers at http://127.0.0.1:8080/v1)";
    }));
    test::saveScreenshot(tab->grab(), "settings-stt");

    tab->copyCommandButton().click();
    // The copy button writes the install command to the pasteboard.
    EXPECT_EQ(pasteboard.text(), "sudo apt install pocketsphinx-en-us");
}

TEST_F(SpeechTabTest, TheMicrophonePickerListsTheSessionsSourcesAndKeepsAGoneOne) {
    // A microphone that is not connected stays selected and stored rather than being replaced.
    settings->set("preferredMicrophoneUID", "usb-headset");  // not connected here
    MicrophonePicker picker(*settings, *changes,
                            [] { return PulseServerQuery::listInputDevices(); });
    picker.show();
    // Sources are listed asynchronously, so the test waits for listed() before reading the box.
    ASSERT_TRUE(test::processEventsUntil([&] { return picker.listed(); }));
    QComboBox& box = picker.box();
    EXPECT_EQ(box.itemText(0), "System default");
    EXPECT_NE(box.findData(QStringLiteral("mic")), -1);  // the session's virtual microphone
    EXPECT_EQ(box.currentData().toString(), "usb-headset");
    EXPECT_EQ(settings->string("preferredMicrophoneUID"), "usb-headset");
    test::saveScreenshot(picker.grab(), "settings-microphone-picker");

    box.setCurrentIndex(box.findData(QStringLiteral("mic")));
    EXPECT_EQ(settings->string("preferredMicrophoneUID"), "mic");
    // Index 0 is System default, which stores an empty string.
    box.setCurrentIndex(0);
    EXPECT_EQ(settings->string("preferredMicrophoneUID"), "");
}

}  // namespace
}  // namespace parlo
