// The real Parlo application, started as its own process on the test session's desktop: speech
// played into the virtual microphone comes out as text in another application's window.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/history/HistoryStore.hpp"
#include "core/history/HistoryStoreOpener.hpp"
#include "core/settings/UserDefaults.hpp"
#include "core/stats/UsageStatsStore.hpp"
#include "core/transcribe/FileTranscriber.hpp"
#include "core/util/CapturingLogger.hpp"
#include "core/util/XdgPaths.hpp"
#include "platform/linux/SecretServiceStore.hpp"
#include "platform/linux/X11ErrorTrap.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/DesktopLock.hpp"
#include "tests/support/Eventually.hpp"
#include "tests/support/Fixtures.hpp"
#include "tests/support/MicFeeder.hpp"
#include "tests/support/ParloProcess.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestClientProcess.hpp"
#include "tests/support/X11WindowState.hpp"
#include "tests/support/XTestKeys.hpp"

namespace parlo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// PocketSphinx misses a word here and there in the fixture sentences; a dictation that lost the
// text, or typed something else, finds far fewer.
constexpr double kWordsToFind = 0.6;

// Fixture sentences PocketSphinx recognises well (the lines of tests/fixtures/stt/sentences.txt).
constexpr int kWeather = 2;   // the weather is nice today
constexpr int kMeeting = 4;   // we will meet at the office tomorrow morning
constexpr int kCallBack = 5;  // can you call me back in ten minutes

std::vector<std::int16_t> spokenSentence(int number) {
    const std::vector<float> samples = FileTranscriber::decodeToSamples(
        test::fixture("stt", "sentence-" + std::to_string(number) + ".flac"), 16'000);
    std::vector<std::int16_t> pcm;
    pcm.reserve(samples.size());
    for (const float sample : samples) {
        pcm.push_back(
            static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0F, 1.0F) * 32767)));
    }
    return pcm;
}

// Lower-case runs of letters and digits.
std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            words.push_back(std::exchange(word, {}));
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

std::vector<std::string> sentenceWords(int number) {
    std::ifstream in(test::fixture("stt", "sentences.txt"));
    std::string line;
    for (int i = 0; i < number; ++i) {
        std::getline(in, line);
    }
    return wordsOf(line);
}

// The share of the sentence's words that occur in `text`, each occurrence used once.
double shareFound(int sentence, std::string_view text) {
    const std::vector<std::string> expected = sentenceWords(sentence);
    std::vector<std::string> typed = wordsOf(text);
    int found = 0;
    for (const std::string& word : expected) {
        if (const auto at = std::ranges::find(typed, word); at != typed.end()) {
            typed.erase(at);
            ++found;
        }
    }
    return expected.empty() ? 0.0 : static_cast<double>(found) / expected.size();
}

// Whether the recording indicator, an override-redirect top-level window of that title, is on
// screen.
bool indicatorShown(Display* display) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return false;
    }
    const std::unique_ptr<Window, decltype(&XFree)> owned(children, &XFree);
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
            attributes.override_redirect == 0 || attributes.map_state != IsViewable) {
            continue;
        }
        if (test::windowTitle(display, children[i]) == "Parlo recording indicator") {
            return true;
        }
    }
    return false;
}

// Whether this connection can grab the key on the root window; another client's grab of the same
// key and modifiers makes the server refuse it.
bool canGrab(Display* display, KeySym keysym, unsigned int modifiers) {
    const KeyCode code = XKeysymToKeycode(display, keysym);
    const Window root = DefaultRootWindow(display);
    X11ErrorTrap trap(display);
    XGrabKey(display, code, modifiers, root, 0, GrabModeAsync, GrabModeAsync);
    if (trap.sync() != 0) {
        return false;
    }
    XUngrabKey(display, code, modifiers, root);
    trap.sync();
    return true;
}

// Keys pressed in order and held down until release() or the end of the object, then released
// in reverse order: a test that fails while holding them leaves the keyboard as it was.
class HeldKeys {
  public:
    HeldKeys(Display* display, std::vector<KeySym> keysyms) : display_(display) {
        for (const KeySym keysym : keysyms) {
            codes_.push_back(XKeysymToKeycode(display_, keysym));
            XTestFakeKeyEvent(display_, codes_.back(), 1, 0);
        }
        XSync(display_, 0);
    }
    ~HeldKeys() { release(); }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

    void release() {
        for (auto code = codes_.rbegin(); code != codes_.rend(); ++code) {
            XTestFakeKeyEvent(display_, *code, 0, 0);
        }
        codes_.clear();
        XSync(display_, 0);
    }

  private:
    Display* display_;
    std::vector<KeyCode> codes_;
};

class DictationEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::inTestSession()) {
            GTEST_SKIP() << "needs the desktop and microphone of scripts/test-session";
        }
        // Before any X connection of this process: a refused grab is then recorded, not fatal.
        X11ErrorTrap::installHandler();
        lock = std::make_unique<test::DesktopLock>();
        keys = std::make_unique<test::XTestKeys>();
    }

    // Writes the settings this test runs with and starts Parlo on them.
    void startParlo(bool history) {
        settings.set("sttEngine", "system");
        settings.set("aiPolishEnabled", false);
        settings.set("historyEnabled", history);
        settings.set("onboardingCompleted", true);  // the first run has a test of its own
        parlo = std::make_unique<test::ParloProcess>(paths);
        parlo->waitUntilReady();
    }

    void openClient() {
        client = std::make_unique<test::TestClientProcess>();
        client->focus();
    }

    void pressShortcut() { keys->chord({XK_Control_L, XK_Super_L, XK_r}); }

    // Plays the sentence into the microphone and returns once the sound server has taken all of
    // it and a second of the silence after it, so that the last word is through every buffer
    // before the recording ends. The returned feeder keeps the microphone fed with silence.
    static std::unique_ptr<test::MicFeeder> speak(int sentence) {
        auto feeder = std::make_unique<test::MicFeeder>(spokenSentence(sentence),
                                                        test::MicFeeder::Pace::realTime);
        if (!test::eventually([&] { return feeder->signalPlayed(); })) {
            throw std::runtime_error("the microphone never took the speech");
        }
        std::this_thread::sleep_for(1s);
        return feeder;
    }

    // Shortcut, speech, Esc: a whole dictation through the keyboard.
    void dictateWithKeys(int sentence) {
        pressShortcut();
        parlo->waitForStatus("Recording");
        const auto feeder = speak(sentence);
        keys->tap(XK_Escape);
        parlo->waitForStatus("Idle");
    }

    std::string clientText() {
        const std::string answer = client->ask("get-text", "text-is ");
        return test::TestClientProcess::unhex(answer.substr(8));
    }

    // What the client reported besides answers to get-text: keys, focus, text changes.
    std::string clientEvents() const {
        std::string events;
        for (const std::string& line : client->lines()) {
            if (!line.starts_with("text-is ")) {
                events += "  " + line + "\n";
            }
        }
        return events;
    }

    // Waits until the client holds most words of the sentence and returns its text; fails the
    // test, saying what it holds, when the words never come.
    std::string expectTyped(int sentence) {
        std::string text;
        const bool arrived = test::eventually([&] {
            text = clientText();
            if (shareFound(sentence, text) >= kWordsToFind) {
                return true;
            }
            std::this_thread::sleep_for(50ms);
            return false;
        });
        EXPECT_TRUE(arrived) << "the client holds \"" << text << "\"; it saw:\n"
                             << clientEvents() << "parlo said:\n"
                             << parlo->output();
        return text;
    }

    // The saved dictations, newest first; none when the database was never made.
    std::vector<HistoryRecord> historyRecords() {
        const fs::path file = HistoryStore::databaseFile(paths);
        if (!fs::exists(file)) {
            return {};
        }
        HistoryStoreOpener opener(secrets, file);
        const auto store = opener.store();
        if (!store) {
            throw std::runtime_error("cannot open the history at " + file.string());
        }
        return store->all();
    }

    // Waits until the history holds `count` records and returns them.
    std::vector<HistoryRecord> waitForHistory(std::size_t count) {
        std::vector<HistoryRecord> records;
        const bool saved = test::eventually([&] {
            records = historyRecords();
            if (records.size() >= count) {
                return true;
            }
            std::this_thread::sleep_for(50ms);
            return false;
        });
        EXPECT_TRUE(saved) << "the history holds " << records.size() << " records";
        EXPECT_EQ(records.size(), count);
        return records;
    }

    std::int64_t dictationsCounted() {
        return UsageStatsStore(settings)
            .summary(std::chrono::system_clock::now())
            .allTime.dictations;
    }

    // Waits until the usage counts show `count` dictations.
    void expectCounted(std::int64_t count) {
        EXPECT_TRUE(test::eventually([&] { return dictationsCounted() >= count; }))
            << "usage counts show " << dictationsCounted() << " dictations";
        EXPECT_EQ(dictationsCounted(), count);
    }

    std::unique_ptr<test::DesktopLock> lock;
    test::TempDir home;
    XdgPaths paths{home / "config", home / "data"};
    CapturingLogger logger;
    UserDefaults settings{paths.settingsFile(), logger};
    SecretServiceStore secrets;
    std::unique_ptr<test::XTestKeys> keys;
    std::unique_ptr<test::ParloProcess> parlo;
    std::unique_ptr<test::TestClientProcess> client;
};

TEST_F(DictationEndToEndTest, TheShortcutAndEscTypeTheSpeechSaveItAndCountItEveryTime) {
    startParlo(true);
    openClient();

    pressShortcut();
    parlo->waitForStatus("Recording");
    EXPECT_TRUE(test::eventually([&] { return indicatorShown(keys->display()); }))
        << "no recording indicator while recording";
    {
        const auto feeder = speak(kWeather);
        keys->tap(XK_Escape);
        parlo->waitForStatus("Idle");
    }
    const std::string first = expectTyped(kWeather);
    auto records = waitForHistory(1);
    if (!records.empty()) {
        EXPECT_EQ(test::trimmed(records[0].polished), test::trimmed(first));
    }
    expectCounted(1);
    EXPECT_TRUE(test::eventually([&] { return !indicatorShown(keys->display()); }))
        << "the recording indicator stayed after the dictation";

    // The first text went in as synthetic keys, which lends keycodes and changes the keymap
    // for a moment: the shortcut and Esc must still work, and the new words arrive.
    client->ask("set-text x", "ok");
    dictateWithKeys(kCallBack);
    const std::string second = expectTyped(kCallBack);
    records = waitForHistory(2);
    if (!records.empty()) {
        EXPECT_EQ(test::trimmed(records[0].polished), test::trimmed(second));
    }
    expectCounted(2);
}

TEST_F(DictationEndToEndTest, CommandsDriveADictationAndWithHistoryOffOnlyTheCountsRemember) {
    startParlo(false);
    openClient();

    const auto idle = parlo->runCommand({"status"});
    EXPECT_EQ(idle.exitStatus, 0) << idle.err;
    EXPECT_EQ(test::trimmed(idle.out), "Idle");

    const auto toggle = parlo->runCommand({"toggle"});
    ASSERT_EQ(toggle.exitStatus, 0) << toggle.err;
    parlo->waitForStatus("Recording");
    EXPECT_EQ(test::trimmed(parlo->runCommand({"status"}).out), "Recording");
    {
        const auto feeder = speak(kMeeting);
        const auto finish = parlo->runCommand({"finish"});
        EXPECT_EQ(finish.exitStatus, 0) << finish.err;
        parlo->waitForStatus("Idle");
    }
    expectTyped(kMeeting);
    expectCounted(1);
    EXPECT_TRUE(historyRecords().empty());
}

TEST_F(DictationEndToEndTest, CommandsWithoutARunningInstanceExitOneAndSayWhy) {
    // The bus lets go of the name of an instance that just ended a moment after its end.
    ASSERT_TRUE(test::eventually([] { return !test::parloNameOwned(); }))
        << "a Parlo instance is running on the test bus";
    for (const std::string command : {"toggle", "finish", "status"}) {
        SCOPED_TRACE(command);
        const auto result = test::runParlo(paths, {command});
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_FALSE(test::trimmed(result.err).empty());
    }
}

TEST_F(DictationEndToEndTest, TheShortcutWhileRecordingCancelsAndHoldingItStartsOnlyOnce) {
    startParlo(true);
    openClient();

    pressShortcut();
    parlo->waitForStatus("Recording");
    {
        const auto feeder = speak(kWeather);
        pressShortcut();
        parlo->waitForStatus("Idle");
    }
    EXPECT_EQ(clientText(), "");
    EXPECT_TRUE(historyRecords().empty());

    // Held down all the while the sentence is spoken, the key repeats many times over; were a
    // repeat taken for another press, it would cancel the recording and lose the speech.
    {
        HeldKeys held(keys->display(), {XK_Control_L, XK_Super_L, XK_r});
        parlo->waitForStatus("Recording");
        const auto feeder = speak(kCallBack);
        held.release();
        for (int i = 0; i < 10; ++i) {
            ASSERT_EQ(parlo->status(), "Recording");
            std::this_thread::sleep_for(100ms);
        }
        keys->tap(XK_Escape);
        parlo->waitForStatus("Idle");
    }
    // Only the second dictation, finished with Esc, is typed, saved and counted: the cancelled
    // one left nothing behind, not even late.
    const std::string typed = expectTyped(kCallBack);
    const auto records = waitForHistory(1);
    if (!records.empty()) {
        EXPECT_EQ(test::trimmed(records[0].polished), test::trimmed(typed));
    }
    expectCounted(1);
}

TEST_F(DictationEndToEndTest, QuittingWhileRecordingEndsCleanlyReleasesTheKeysAndKeepsSettings) {
    startParlo(true);
    pressShortcut();
    parlo->waitForStatus("Recording");
    // While it records, the shortcut and Esc are its own: the checks after the end below mean
    // something.
    EXPECT_FALSE(canGrab(keys->display(), XK_r, ControlMask | Mod4Mask));
    EXPECT_FALSE(canGrab(keys->display(), XK_Escape, 0));
    {
        // Something to record while the signal arrives.
        const test::MicFeeder feeder(std::vector<std::int16_t>(16'000, 0),
                                     test::MicFeeder::Pace::realTime);
        EXPECT_EQ(parlo->terminate(), 0) << parlo->output();
    }

    // A fresh connection: nothing of the application's grabs is left.
    test::XTestKeys fresh;
    EXPECT_TRUE(canGrab(fresh.display(), XK_r, ControlMask | Mod4Mask));
    EXPECT_TRUE(canGrab(fresh.display(), XK_Escape, 0));

    const UserDefaults after(paths.settingsFile(), logger);
    EXPECT_EQ(after.string("sttEngine"), "system");
    EXPECT_EQ(after.object("aiPolishEnabled"), SettingsValue(false));
    EXPECT_EQ(after.object("historyEnabled"), SettingsValue(true));
    EXPECT_TRUE(after.object("toggleDictation").has_value());
}

}  // namespace
}  // namespace parlo
