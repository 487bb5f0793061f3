// The edit window on the session's X server: rewrites that the test answers when it chooses,
// keys typed for real, and the clipboard as a spy.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThreadPool>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/edit/EditWindowDialog.hpp"
#include "tests/app/QtApplicationEnvironment.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/DesktopLock.hpp"
#include "tests/support/HeldRewrites.hpp"
#include "tests/support/PasteboardSpy.hpp"
#include "tests/support/QtEvents.hpp"
#include "tests/support/Screenshots.hpp"
#include "tests/support/XTestKeys.hpp"

namespace parlo {
namespace {

using namespace std::chrono_literals;

// Each test gets a fresh window over a clipboard spy that starts with "what was there before", and
// rewrites that stay pending in HeldRewrites until the test answers them.
class EditWindowDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::inTestSession() || QGuiApplication::instance() == nullptr) {
            GTEST_SKIP() << "needs the X display of scripts/test-session";
        }
        // The lock is declared before the window, so members are destroyed in the opposite order
        // and the lock outlives the window.
        lock = std::make_unique<test::DesktopLock>();
        window = std::make_unique<EditWindowDialog>(pasteboard);
    }
    // A skipped SetUp leaves window null, so there is nothing to wind down.
    void TearDown() override {
        if (window) {
            window->hide();
            // Operations still running finish before the functions they call go away.
            while (held.waiting() > 0) {
                held.answer(std::nullopt);
            }
            QThreadPool::globalInstance()->waitForDone();
        }
    }

    // Presents a dictation as the core does and waits until the window has the keyboard.
    void present(const std::string& text, bool aiAvailable = true) {
        window->present(text, shapes, aiAvailable, held.rewrite(), held.reshape());
        // Fails the step when the window never becomes active with the text in a focused editor.
        ASSERT_TRUE(test::processEventsUntil([&] {
            return window->isActiveWindow() && window->editor()->hasFocus() &&
                   window->text() == text;
        }));
    }

    // Starts an operation and waits until it is with the language model.
    void startAndWait(const std::function<void()>& start) {
        // The count before and after shows that exactly one new request reached the model, and
        // waiting() == 1 that it is the only one pending.
        const std::size_t before = held.requests().size();
        start();
        ASSERT_TRUE(test::processEventsUntil([&] { return held.waiting() == 1; }));
        ASSERT_EQ(held.requests().size(), before + 1);
    }

    void chooseShape(const std::string& name) {
        // Entries are matched by their label ("Email"), not by the shape key ("email").
        window->shapeButton()->click();
        ASSERT_TRUE(test::processEventsUntil([&] { return window->shapeMenu()->isVisible(); }));
        for (QAction* entry : window->shapeMenu()->actions()) {
            if (entry->text().toStdString() == name) {
                entry->trigger();
                window->shapeMenu()->hide();
                return;
            }
        }
        // A fatal failure here ends only this helper; the test goes on and the wait in
        // startAndWait then fails.
        FAIL() << "no shape " << name;
    }

    // Whether every control the user could start something with is off, and the indicator on.
    bool showsBusy() const {
        // Busy means all the action buttons, the editor, Shape, Copy and Revert are disabled and
        // the progress indicator is showing.
        return !window->editor()->isEnabled() && !window->shapeButton()->isEnabled() &&
               !window->copyButton()->isEnabled() && !window->revertButton()->isEnabled() &&
               window->progress()->isVisible() &&
               std::all_of(allRewriteActions.begin(), allRewriteActions.end(),
                           [&](RewriteAction a) { return !window->actionButton(a)->isEnabled(); });
    }

    std::unique_ptr<test::DesktopLock> lock;
    test::PasteboardSpy pasteboard{std::string("what was there before")};
    test::HeldRewrites held;
    std::unique_ptr<EditWindowDialog> window;
    // "Email" and "Haiku" are the labels chooseShape looks for; the requests record "Email" as the
    // operation name.
    const std::vector<OutputShape> shapes{{"email", "Email", "Write an email.", true},
                                          {"custom.1", "Haiku", "Three lines.", false}};
};

TEST_F(EditWindowDialogTest, ARewriteRunsOneAtATimeAndReplacesTheTextOrSaysItFailed) {
    present("so um the meeting is moved to friday");
    EXPECT_EQ(window->windowTitle(), "Edit dictation");
    EXPECT_FALSE(window->aiNote()->isVisible());
    EXPECT_FALSE(window->error()->isVisible());
    EXPECT_FALSE(window->revertButton()->isEnabled());  // nothing to revert yet
    test::saveScreenshot(window->grab(), "edit-window");

    startAndWait([&] { window->actionButton(RewriteAction::shorter)->click(); });
    EXPECT_TRUE(window->busy());
    EXPECT_TRUE(showsBusy());
    // The request list checked at the end holds no "Longer" entry, which shows that this click
    // started nothing.
    window->actionButton(RewriteAction::longer)->click();  // disabled: nothing starts
    test::saveScreenshot(window->grab(), "edit-window-busy");

    held.answer(std::nullopt);  // the model failed
    ASSERT_TRUE(test::processEventsUntil([&] { return !window->busy(); }));
    EXPECT_FALSE(showsBusy());
    EXPECT_TRUE(window->error()->isVisible());
    EXPECT_EQ(window->error()->text().toStdString(),
              "Couldn't rewrite — a local AI model may be unavailable.");
    EXPECT_EQ(window->text(), "so um the meeting is moved to friday");
    test::saveScreenshot(window->grab(), "edit-window-error");

    // The Email rewrite starts from the unchanged dictation, because the failed Shorter rewrite
    // left the text as it was.
    startAndWait([&] { chooseShape("Email"); });
    EXPECT_FALSE(window->error()->isVisible());  // a new attempt clears the old failure
    held.answer("Hi all,\n\nThe meeting has moved to Friday.");
    ASSERT_TRUE(test::processEventsUntil([&] { return !window->busy(); }));
    EXPECT_EQ(window->text(), "Hi all,\n\nThe meeting has moved to Friday.");
    EXPECT_FALSE(window->error()->isVisible());

    // Each operation works on the text as it stands; Revert goes back to the dictation.
    ASSERT_TRUE(window->revertButton()->isEnabled());
    window->revertButton()->click();
    EXPECT_EQ(window->text(), "so um the meeting is moved to friday");
    EXPECT_FALSE(window->revertButton()->isEnabled());
    // Requests are recorded as "operation|text"; both carry the original dictation, the first
    // because nothing came before it and the second because the first failed.
    EXPECT_EQ(held.requests(),
              (std::vector<std::string>{"Shorter|so um the meeting is moved to friday",
                                        "Email|so um the meeting is moved to friday"}));
}

TEST_F(EditWindowDialogTest, ANewDictationReplacesTheTextAndWhatStillRunsForTheOldOne) {
    present("first dictation");
    startAndWait([&] { window->actionButton(RewriteAction::formal)->click(); });

    // The second dictation arrives while the Formal rewrite is still pending, and with no AI
    // model: the window stops being busy, the AI controls go off, and Copy stays available.
    present("second dictation", false);
    EXPECT_FALSE(window->busy());
    EXPECT_TRUE(window->aiNote()->isVisible());
    EXPECT_EQ(window->aiNote()->text().toStdString(), "Rewrites need a local AI model.");
    EXPECT_FALSE(window->actionButton(RewriteAction::shorter)->isEnabled());
    EXPECT_FALSE(window->shapeButton()->isEnabled());
    EXPECT_TRUE(window->copyButton()->isEnabled());

    // The late answer for the first dictation gets both the worker threads and 200 ms of events to
    // be applied; the text must still be the second dictation.
    held.answer("First dictation, formally.");
    QThreadPool::globalInstance()->waitForDone();
    test::processEventsFor(200ms);  // where the late result would be applied
    EXPECT_EQ(window->text(), "second dictation");
    EXPECT_FALSE(window->error()->isVisible());
}

TEST_F(EditWindowDialogTest, ReturnCopiesTheEditedTextAndClosesEscClosesWithoutCopying) {
    test::XTestKeys keys;
    struct Case {
        const char* name;
        std::vector<KeySym> keys;
        std::optional<std::string> clipboard;
    };
    // Return copies the edited text, period included; Escape leaves the clipboard as it was set
    // before the case.
    const Case cases[] = {
        {"Return", {XK_Return}, "see you at noon."},
        {"Escape", {XK_Escape}, "what was there before"},
    };
    for (const Case& c : cases) {
        // Reset for each case, so the Escape case cannot see what the Return case copied.
        pasteboard.setString("what was there before");
        present("see you at noon");
        // The period goes to the editor, which has the focus and its cursor at the end of the
        // text, so the expected text is the dictation with "." appended.
        keys.tap(XK_period);  // typed into the text, at its end
        ASSERT_TRUE(test::processEventsUntil([&] { return window->text() == "see you at noon."; }));
        keys.chord(c.keys);
        ASSERT_TRUE(test::processEventsUntil([&] { return !window->isVisible(); })) << c.name;
        EXPECT_EQ(pasteboard.text(), c.clipboard) << c.name;
    }
}

TEST_F(EditWindowDialogTest, ShiftReturnStartsANewLineAndReturnDoesNothingWhileBusy) {
    test::XTestKeys keys;
    present("first line");
    // Shift+Return adds a line break instead of closing, so the x lands on a new line: "first
    // line\nx".
    keys.chord({XK_Shift_L, XK_Return});
    keys.tap(XK_x);
    ASSERT_TRUE(test::processEventsUntil([&] { return window->text() == "first line\nx"; }));

    startAndWait([&] { window->actionButton(RewriteAction::bulleted)->click(); });
    // While a rewrite is pending, Return neither closes the window nor copies: the clipboard still
    // holds its starting text.
    keys.tap(XK_Return);
    test::processEventsFor(200ms);  // where the key would be handled
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(pasteboard.text(), "what was there before");
}

}  // namespace
}  // namespace parlo
