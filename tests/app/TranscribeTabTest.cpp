// The Transcribe tab over a real state: a dropped or chosen file transcribed by FFmpeg and
// PocketSphinx while the GUI keeps running, its result copied, saved and rewritten, failures
// shown in the tab, the "Clean up with AI" switch bound to its setting.

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <source_location>

#include <gtest/gtest.h>

#include "app/QtMainQueue.hpp"
#include "app/StateSignals.hpp"
#include "app/settings/SettingsChanges.hpp"
#include "app/settings/TranscribeTab.hpp"
#include "core/stt/SystemSTTEngine.hpp"
#include "core/util/ReadFile.hpp"
#include "tests/app/QtApplicationEnvironment.hpp"
#include "tests/client/TestClientPath.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/AppStateHarness.hpp"
#include "tests/support/DesktopLock.hpp"
#include "tests/support/QtEvents.hpp"
#include "tests/support/Screenshots.hpp"

namespace parlo {
namespace {

// The sample is located from this source file's own path: three parent_path() steps climb from
// tests/app/TranscribeTabTest.cpp to the directory above tests, so the test finds
// samples/call-me-back.flac from whatever working directory it runs in.
const std::filesystem::path sample =
    std::filesystem::path(std::source_location::current().file_name())
        .parent_path()
        .parent_path()
        .parent_path() /
    "samples/call-me-back.flac";
// The exact lowercase, unpunctuated words the real recognizer must give for the sample; the first
// test compares both the result text and the pasteboard with this string verbatim.
constexpr const char* sampleWords = "the weather is nice today can you call me back in ten minutes";

class TranscribeTabTest : public ::testing::Test {
  protected:
    // The lock is taken only after the skip check, so a skipped test holds nothing and leaves
    // state null for TearDown.
    void SetUp() override {
        if (!test::inTestSession() || QApplication::instance() == nullptr) {
            GTEST_SKIP() << "needs the X display of scripts/test-session";
        }
        // The tab is a window of its own on the shared display, where it may take the focus.
        lock = std::make_unique<test::DesktopLock>();
    }

    // Work started by the tab may still run after a test's last check; waiting here, before the
    // members are destroyed, keeps it from reaching a state, queue or tab that is gone. state is
    // null when SetUp skipped or open() was never called.
    void TearDown() override {
        if (state) {
            state->waitForBackgroundWork();
        }
    }

    // The tab over a state whose system engine is PocketSphinx itself, or the harness's scripted
    // one; the rest of the state is the harness's.
    void open(bool realSpeech) {
        // Only the system engine factory is replaced: with realSpeech it builds a SystemSTTEngine
        // over the harness's settings and logger and the test executable path, otherwise the
        // harness's scripted engine stays.
        AppServices services = harness.services();
        if (realSpeech) {
            services.engines.system = [settings = harness.settings, logger = harness.logger] {
                return std::make_shared<SystemSTTEngine>(*settings, *logger, test::kParloPath);
            };
        }
        // The construction order matters: StateSignals is built from the state's properties and
        // the queue, so it comes after both, and the tab takes references to everything built
        // before it.
        state = std::make_unique<AppState>(std::move(services));
        queue = std::make_unique<QtMainQueue>();
        stateSignals = std::make_unique<StateSignals>(state->properties(), *queue);
        settingsChanges = std::make_unique<SettingsChanges>(*harness.settings);
        // The dialogs never open: chooseFile answers chosenFile as the test last set it, and
        // chooseSavePath records each proposed name in proposedNames before answering savePath.
        TranscribeTab::Dialogs dialogs;
        dialogs.chooseFile = [this] { return chosenFile; };
        dialogs.chooseSavePath = [this](const QString& proposed) {
            proposedNames.push_back(proposed);
            return savePath;
        };
        tab = std::make_unique<TranscribeTab>(*state, *harness.settings, *settingsChanges,
                                              *harness.pasteboard, *stateSignals, dialogs);
        // ASSERT_TRUE inside a helper returns from open() only, so a tab that never shows ends
        // this helper and the calling test goes on to its own checks.
        tab->resize(900, 560);
        tab->show();
        ASSERT_TRUE(test::processEventsUntil([&] { return tab->isVisible(); }));
    }

    // Finds a descendant by object name; throwing instead of returning null makes a renamed or
    // missing widget fail the test with its name in the message rather than crash on a null
    // reference.
    template <typename Widget>
    Widget& child(const char* name) {
        auto* widget = tab->findChild<Widget*>(QString::fromLatin1(name));
        if (widget == nullptr) {
            throw std::runtime_error(std::string("the tab has no ") + name);
        }
        return *widget;
    }

    // A drag of `files` entering the tab; true when the tab takes it.
    bool dragOver(const std::vector<std::filesystem::path>& files) {
        // The mime data is kept in a member because release() sends the drop with the same data;
        // making a new one here discards any earlier drag's data.
        mime = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const auto& file : files) {
            urls.append(QUrl::fromLocalFile(QString::fromStdString(file.string())));
        }
        mime->setUrls(urls);
        QDragEnterEvent enter(tab->rect().center(), Qt::CopyAction, mime.get(), Qt::LeftButton,
                              Qt::NoModifier);
        // sendEvent delivers the event synchronously, so isAccepted() below already holds the
        // tab's own decision about this drag.
        QCoreApplication::sendEvent(tab.get(), &enter);
        return enter.isAccepted();
    }

    // Lets go of the drag started by dragOver() on the tab.
    void release() {
        // QDropEvent takes a QPointF, hence the conversion of the centre point; the data is
        // whatever the last dragOver() left in mime.
        QDropEvent drop(QPointF(tab->rect().center()), Qt::CopyAction, mime.get(), Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(tab.get(), &drop);
    }

    // Two waits in turn: first up to two minutes for the state's status to reach kind, since real
    // recognition can take that long, then for the widget that goes with it to be visible; &&
    // skips the second wait when the first times out.
    bool waitForStatus(FileTranscribeStatus::Kind kind) {
        // The tab shows a status once the state's change has reached the GUI thread.
        return test::processEventsUntil(
                   [&] { return state->snapshot().transcribeStatus.kind == kind; },
                   std::chrono::minutes(2)) &&
               test::processEventsUntil([&] {
                   // Each clause holds trivially for the kinds it does not concern, so for kinds
                   // other than done and failed the second wait ends at once.
                   return (kind != FileTranscribeStatus::Kind::done ||
                           child<QWidget>("resultText").isVisible()) &&
                          (kind != FileTranscribeStatus::Kind::failed ||
                           child<QWidget>("failureText").isVisible());
               });
    }

    // Declared first, so it is released last, after the tab and state are destroyed.
    std::unique_ptr<test::DesktopLock> lock;
    // Declared before state and the tab, which hold references to its settings, pasteboard and
    // logger, so it outlives them.
    test::AppStateHarness harness;
    std::unique_ptr<AppState> state;
    std::unique_ptr<QtMainQueue> queue;
    std::unique_ptr<StateSignals> stateSignals;
    std::unique_ptr<SettingsChanges> settingsChanges;
    std::unique_ptr<TranscribeTab> tab;
    std::unique_ptr<QMimeData> mime;
    QString chosenFile;
    QString savePath;
    std::vector<QString> proposedNames;
};

TEST_F(TranscribeTabTest, ADroppedFileIsTranscribedWhileTheGuiRunsThenCopiedAndSaved) {
    // With no model answering, the result is copied as the engine gave it and the rewrite button
    // stays hidden.
    harness.aiAvailable = false;  // no language model answers
    open(true);
    test::saveScreenshot(tab->grab(), "settings-transcribe-idle");
    EXPECT_TRUE(child<QLabel>("hint").isVisible());

    // Two files are offered; only the first is transcribed, as the file name check further down
    // shows.
    ASSERT_TRUE(dragOver({sample, harness.dir / "second.flac"}));
    // The tab reports the drop target while the drag hovers and clears it on release.
    EXPECT_TRUE(tab->dropTargeted());
    EXPECT_TRUE(child<QWidget>("dropOutline").isVisible());
    test::saveScreenshot(tab->grab(), "settings-transcribe-drop");

    // A timer on the GUI thread notes each time it fires while the file is being worked on.
    int ticksWhileRunning = 0;
    bool refusedWhileRunning = false;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!state->snapshot().transcribeStatus.isRunning() ||
            !child<QWidget>("progressText").isVisible()) {
            return;
        }
        // The checks run only on the first counted tick: choosing is disabled, and a second drag
        // must be refused; the refused drag's data is dropped at once since it is never released.
        if (++ticksWhileRunning == 1) {
            EXPECT_FALSE(child<QPushButton>("chooseFile").isEnabled());
            test::saveScreenshot(tab->grab(), "settings-transcribe-working");
            refusedWhileRunning = !dragOver({sample});
            mime.reset();
        }
    });
    ticker.start();
    // Releasing the first drag starts the transcription of the sample.
    release();
    EXPECT_FALSE(tab->dropTargeted());
    ASSERT_TRUE(waitForStatus(FileTranscribeStatus::Kind::done))
        << state->snapshot().transcribeStatus.message;
    ticker.stop();
    EXPECT_GT(ticksWhileRunning, 0);
    EXPECT_TRUE(refusedWhileRunning);

    // Only the first of the dropped files was taken.
    EXPECT_EQ(state->snapshot().transcribeFileName, "call-me-back.flac");
    EXPECT_EQ(child<QPlainTextEdit>("resultText").toPlainText(), sampleWords);
    EXPECT_EQ(child<QLabel>("resultTitle").text(), "call-me-back.flac");
    // On done the result is already on the pasteboard without any click.
    EXPECT_EQ(harness.pasteboard->text(), sampleWords);
    EXPECT_TRUE(child<QPushButton>("chooseFile").isEnabled());
    EXPECT_FALSE(child<QPushButton>("rewrite").isVisible());
    test::saveScreenshot(tab->grab(), "settings-transcribe-done");

    // Clearing first proves the copy button writes the text again.
    harness.pasteboard->clear();
    child<QPushButton>("copy").click();
    EXPECT_EQ(harness.pasteboard->text(), sampleWords);

    // The save path has a space in its name and sits in a subdirectory of the harness directory.
    savePath = QString::fromStdString((harness.dir / "out" / "call me.txt").string());
    child<QPushButton>("save").click();
    ASSERT_EQ(proposedNames.size(), 1U);
    // The proposed name is the source name with its extension replaced: call-me-back.flac gives
    // call-me-back.txt.
    EXPECT_EQ(proposedNames.front(), "call-me-back.txt");
    EXPECT_EQ(readWholeFile(harness.dir / "out" / "call me.txt"), sampleWords);
    EXPECT_TRUE(child<QLabel>("saveError").isHidden());
}

TEST_F(TranscribeTabTest, AFileThatIsNoAudioShowsWhyInTheTab) {
    open(true);
    // A text file named as a .wav: reading it as audio fails, and the reason inside the
    // parentheses comes from the decoder, so only the message's start and end are checked.
    const auto notes = harness.dir / "notes.wav";
    std::ofstream(notes) << "These are meeting notes, not a recording.\n";

    ASSERT_TRUE(dragOver({notes}));
    release();
    ASSERT_TRUE(waitForStatus(FileTranscribeStatus::Kind::failed));
    const QString message = child<QLabel>("failureText").text();
    EXPECT_TRUE(message.startsWith("Couldn't read the file (")) << message.toStdString();
    EXPECT_TRUE(message.endsWith(").")) << message.toStdString();
    EXPECT_FALSE(child<QWidget>("resultText").isVisible());
    EXPECT_TRUE(child<QPushButton>("chooseFile").isEnabled());
    test::saveScreenshot(tab->grab(), "settings-transcribe-failed");
}

TEST_F(TranscribeTabTest, TheCleanupSwitchIsTheSettingAndIsReadWhenAFileIsChosen) {
    harness.aiAvailable = true;
    // The harness's scripted engine and editor stand in for real speech and a model; the result
    // "Polished: hello world" is what they give when cleanup is on.
    open(false);
    auto& polish = child<QCheckBox>("polish");
    EXPECT_FALSE(polish.isChecked());
    polish.click();
    EXPECT_TRUE(harness.settings->boolean(FileTranscriptionFlow::polishKey));

    // Another process turns it off: the switch follows.
    UserDefaults other(harness.settings->file(), *harness.logger);
    other.set(FileTranscriptionFlow::polishKey, false);
    ASSERT_TRUE(test::processEventsUntil([&] { return !polish.isChecked(); }));
    // Turned back on before choosing, so the result below depends on the setting being read when
    // the file is chosen.
    polish.click();

    chosenFile = QString::fromStdString(sample.string());
    child<QPushButton>("chooseFile").click();
    ASSERT_TRUE(waitForStatus(FileTranscribeStatus::Kind::done));
    EXPECT_EQ(child<QPlainTextEdit>("resultText").toPlainText(), "Polished: hello world");

    // With chosenFile empty, clicking choose starts no new run and the status stays done.
    chosenFile.clear();  // the user cancels: nothing starts
    child<QPushButton>("chooseFile").click();
    EXPECT_EQ(state->snapshot().transcribeStatus.kind, FileTranscribeStatus::Kind::done);
}

TEST_F(TranscribeTabTest, RewritesTheResultWithTheChosenActionWhenAModelAnswered) {
    // The scripted rewrite prefixes the action's title, so the pasteboard text shows which action
    // ran.
    harness.editor->onRewrite = [](std::string_view text, RewriteAction action) {
        return std::string(title(action)) + ": " + std::string(text);
    };
    harness.aiAvailable = true;
    open(false);
    // The state is put straight into a finished transcription without running any engine; with
    // aiAvailable true the rewrite button must appear.
    state->properties().modify([](AppStateEdit& edit) {
        edit.setTranscribeFileName("standup.m4a");
        edit.setTranscribeResult("we ship on friday");
        edit.setTranscribeStatus(FileTranscribeStatus::done());
    });
    auto& rewrite = child<QPushButton>("rewrite");
    ASSERT_TRUE(test::processEventsUntil([&] { return rewrite.isVisible(); }));
    ASSERT_NE(rewrite.menu(), nullptr);
    const auto actions = rewrite.menu()->actions();
    // One menu entry per rewrite action, in the order of allRewriteActions, each titled with
    // title().
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(allRewriteActions.size()));
    for (std::size_t i = 0; i < allRewriteActions.size(); ++i) {
        EXPECT_EQ(actions[static_cast<qsizetype>(i)]->text().toStdString(),
                  title(allRewriteActions[i]));
    }
    test::saveScreenshot(tab->grab(), "settings-transcribe-rewrite");

    actions.back()->trigger();
    // The rewrite runs as background work, so the test waits for it before reading the pasteboard.
    state->waitForBackgroundWork();
    EXPECT_EQ(harness.pasteboard->text(),
              std::string(title(allRewriteActions.back())) + ": we ship on friday");
    // The rewritten text goes to the pasteboard only; the result text keeps the transcript.
    EXPECT_EQ(child<QPlainTextEdit>("resultText").toPlainText(), "we ship on friday");

    // Once no model is available the rewrite button hides again.
    state->properties().modify([](AppStateEdit& edit) { edit.setAiAvailable(false); });
    EXPECT_TRUE(test::processEventsUntil([&] { return !rewrite.isVisible(); }));
}

TEST_F(TranscribeTabTest, ASaveThatCannotBeWrittenSaysSo) {
    open(false);
    state->properties().modify([](AppStateEdit& edit) {
        edit.setTranscribeResult("hello world");
        edit.setTranscribeStatus(FileTranscribeStatus::done());
    });
    ASSERT_TRUE(test::processEventsUntil([&] { return child<QWidget>("save").isVisible(); }));
    // A regular file stands where a directory is expected, so writing a-file/transcript.txt fails
    // with ENOTDIR, whose text "Not a directory" ends up in the message.
    const auto blocker = harness.dir / "a-file";
    std::ofstream(blocker) << "x";
    savePath = QString::fromStdString((blocker / "transcript.txt").string());
    child<QPushButton>("save").click();
    // No transcribe file name was set in the state, so the proposed name falls back to
    // transcript.txt.
    EXPECT_EQ(proposedNames.back(), "transcript.txt");  // no file name known
    auto& error = child<QLabel>("saveError");
    EXPECT_TRUE(error.isVisible());
    EXPECT_EQ(error.text(), "Couldn't save the transcript (Not a directory).");
    test::saveScreenshot(tab->grab(), "settings-transcribe-save-failed");

    // A later successful save hides the earlier error.
    savePath = QString::fromStdString((harness.dir / "transcript.txt").string());
    child<QPushButton>("save").click();
    EXPECT_TRUE(error.isHidden());
    EXPECT_EQ(readWholeFile(harness.dir / "transcript.txt"), "hello world");
}

}  // namespace
}  // namespace parlo
