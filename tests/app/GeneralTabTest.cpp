// The General tab on the test display: each control writes its setting at once and follows
// another writer's changes without writing them back; the shortcut recorder, its warning for a
// combination another client holds, and the login item's autostart entry.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "app/settings/FormStyle.hpp"
#include "app/settings/GeneralTab.hpp"
#include "app/settings/SettingsChanges.hpp"
#include "app/settings/ShortcutRecorder.hpp"
#include "core/activation/DictationShortcut.hpp"
#include "core/activation/ShortcutHotkeyMonitor.hpp"
#include "core/util/CapturingLogger.hpp"
#include "core/util/XdgPaths.hpp"
#include "core/view/GeneralTabModel.hpp"
#include "platform/linux/X11GlobalKeyboard.hpp"
#include "platform/linux/XdgAutostartLoginItem.hpp"
#include "tests/app/QtApplicationEnvironment.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/DesktopLock.hpp"
#include "tests/support/Eventually.hpp"
#include "tests/support/ForeignKeyGrab.hpp"
#include "tests/support/QtEvents.hpp"
#include "tests/support/Screenshots.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using Model = GeneralTabModel;

// Members are built in declaration order and destroyed in reverse. So the temporary directory
// exists before the settings file is placed in it, `settings` exists before `changes` and `other`
// use it, and `tab` goes first on teardown, before the settings, change feed and login item it was
// built over.
class GeneralTabTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body is not run, so `tab` stays null in a
        // skipped test.
        if (!test::inTestSession() || QApplication::instance() == nullptr) {
            GTEST_SKIP() << "needs the X display of scripts/test-session";
        }
    }

    // The default grab function always reports `grabbed`, so the shortcut warning can only appear
    // when a test passes its own function. ACombinationAnotherClientHoldsIsWarnedAbout passes the
    // monitor's live outcome.
    void open(std::function<GrabOutcome()> shortcutGrab = [] { return GrabOutcome::grabbed; }) {
        tab = std::make_unique<GeneralTab>(settings, changes, loginItem, std::move(shortcutGrab),
                                           new QLabel(QStringLiteral("(microphone picker)")));
        // The height comes from the tab's own size hint, so every row of the form is laid out at
        // the capped width.
        tab->resize(FormStyle::cappedWidth, tab->sizeHint().height());
        tab->show();
        // A failed ASSERT inside this void helper ends only `open()`. The calling test keeps
        // running with a fatal failure recorded.
        ASSERT_TRUE(test::processEventsUntil([&] { return tab->isVisible(); }));
    }

    // Controls are found by object name. Most carry their setting key as that name, while labels
    // and rows have plain names such as "hudOpacityLabel".
    template <typename Control>
    Control* control(std::string_view name) const {
        // The length is passed explicitly because a string_view need not be null-terminated.
        auto* found =
            tab->findChild<Control*>(QString::fromUtf8(name.data(), qsizetype(name.size())));
        // ASSERT cannot be used in a function that returns a value. A missing child is therefore
        // reported with its name, and null is returned to the caller.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // sendEvent delivers the press and release synchronously to the recorder without going through
    // the display or keyboard focus. Any setting the recorder writes is in place by the next line.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        auto* recorder = control<ShortcutRecorder>(DictationShortcut::name);
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(recorder, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(recorder, &up);
    }

    // What another process finds in the settings file.
    UserDefaults& otherProcess() {
        // A second UserDefaults over the same file is created on first use and then reused. Its
        // reads show what actually reached the file, and its writes reach the tab only through
        // change notification, the way another process's would.
        if (!other) {
            other = std::make_unique<UserDefaults>(settings.file(), logger);
        }
        return *other;
    }

    test::TempDir dir;
    CapturingLogger logger;
    // Both directories lie inside the temporary directory, so each test starts from an empty
    // settings file.
    UserDefaults settings{XdgPaths(dir / "config", dir / "data").settingsFile(), logger};
    SettingsChanges changes{settings};
    // Every path handed to the login item is inside the temporary directory, so switching it on
    // writes its entry there.
    XdgAutostartLoginItem loginItem{dir / "config", {dir / "xdg"}, "/usr/bin/parlo", logger};
    std::unique_ptr<UserDefaults> other;
    std::unique_ptr<GeneralTab> tab;
};

TEST_F(GeneralTabTest, EachControlWritesItsSettingAtOnce) {
    open();
    // Untouched settings show their defaults; polish is on until the user turns it off.
    EXPECT_TRUE(control<QCheckBox>(Model::polishKey)->isChecked());
    EXPECT_EQ(control<QLabel>("hudOpacityLabel")->text(), "HUD opacity: 100%");
    EXPECT_EQ(control<QComboBox>(Model::popupSecondsKey)->currentText(), "6 seconds");
    EXPECT_FALSE(control<QCheckBox>(Model::editWindowKey)->isChecked());

    // Reading with a default of true makes the check meaningful: it only returns false if false
    // was actually written, not if the key is absent.
    control<QCheckBox>(Model::polishKey)->click();
    EXPECT_FALSE(otherProcess().boolean(Model::polishKey, true));
    EXPECT_EQ(control<QLabel>("polishCaption")->text().toStdString(), Model::polishCaption(false));

    // opacityStep turns the fraction into a slider position. Reading back exactly 0.85, with the
    // label at 85%, shows the position converts back without loss.
    control<QSlider>(Model::hudOpacityKey)->setValue(Model::opacityStep(0.85));
    EXPECT_DOUBLE_EQ(otherProcess().number(Model::hudOpacityKey), 0.85);
    EXPECT_EQ(control<QLabel>("hudOpacityLabel")->text(), "HUD opacity: 85%");

    control<QCheckBox>(Model::offerRewritesKey)->click();
    EXPECT_TRUE(otherProcess().boolean(Model::offerRewritesKey));
    // The fifth entry of the combo box stands for 15 seconds, and it is written as the integer 15.
    control<QComboBox>(Model::popupSecondsKey)->setCurrentIndex(4);
    EXPECT_EQ(otherProcess().integer(Model::popupSecondsKey), 15);

    control<QCheckBox>(Model::editWindowKey)->click();
    EXPECT_TRUE(otherProcess().boolean(Model::editWindowKey));
    test::saveScreenshot(tab->grab(), "settings-general");
}

// A click shows or hides the row synchronously, so the first checks need no event processing.
// Another writer's change arrives only through notification, which is why the last check waits.
TEST_F(GeneralTabTest, ThePopupPickerShowsOnlyWhileRewritesAreOffered) {
    open();
    auto* offer = control<QCheckBox>(Model::offerRewritesKey);
    auto* picker = control<QWidget>("rewritePopupRow");
    EXPECT_FALSE(picker->isVisible());
    offer->click();
    EXPECT_TRUE(picker->isVisible());
    offer->click();
    EXPECT_FALSE(picker->isVisible());
    otherProcess().set(Model::offerRewritesKey, true);
    EXPECT_TRUE(test::processEventsUntil([&] { return picker->isVisible(); }));
}

TEST_F(GeneralTabTest, AnotherWritersChangesAreShownAndNotWrittenBack) {
    open();
    // Values the controls cannot show exactly: a shown one written back would replace them.
    otherProcess().set(Model::hudOpacityKey, 0.3333);
    // 7 is not one of the picker's entries, so the combo box ends up with no current item (index
    // -1) instead of a nearby entry.
    otherProcess().set(Model::popupSecondsKey, 7);
    otherProcess().set(Model::polishKey, false);
    otherProcess().set(Model::offerRewritesKey, true);
    otherProcess().set(Model::editWindowKey, true);
    otherProcess().set(Model::launchAtLoginKey, true);
    otherProcess().set(DictationShortcut::name, "Ctrl+Alt+F5");

    auto* recorder = control<ShortcutRecorder>(DictationShortcut::name);
    // The wait covers values from several settings, so all of the notifications have been handled
    // before the single checks below.
    ASSERT_TRUE(test::processEventsUntil([&] {
        return recorder->keySequence() == QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F5) &&
               control<QCheckBox>(Model::editWindowKey)->isChecked() &&
               control<QCheckBox>(Model::launchAtLoginKey)->isChecked() &&
               control<QLabel>("hudOpacityLabel")->text() == "HUD opacity: 33%";
    }));
    // 0.3333 falls between slider steps. The slider sits at the step nearest to it, and the label
    // rounds it to 33%.
    EXPECT_EQ(control<QSlider>(Model::hudOpacityKey)->value(), Model::opacityStep(0.3333));
    EXPECT_FALSE(control<QCheckBox>(Model::polishKey)->isChecked());
    EXPECT_EQ(control<QLabel>("polishCaption")->text().toStdString(), Model::polishCaption(false));
    EXPECT_TRUE(control<QWidget>("rewritePopupRow")->isVisible());
    EXPECT_EQ(control<QComboBox>(Model::popupSecondsKey)->currentIndex(), -1);

    // The absence of a write cannot be waited for, so events run for a fixed time instead.
    test::processEventsFor(std::chrono::milliseconds(200));  // any write-back would be done
    // The exact comparison is intended: a write-back of the slider's rounded step would no longer
    // equal 0.3333.
    EXPECT_EQ(otherProcess().number(Model::hudOpacityKey), 0.3333);
    EXPECT_EQ(otherProcess().integer(Model::popupSecondsKey), 7);
    EXPECT_EQ(otherProcess().string(DictationShortcut::name), "Ctrl+Alt+F5");
    // The switch follows the setting; registering is the job of whoever changed it.
    EXPECT_FALSE(std::filesystem::exists(loginItem.entryFile()));
}

TEST_F(GeneralTabTest, TheRecorderStoresOneCombinationAndClearingRemovesIt) {
    open();
    // The recorder stores the combination as text, with modifiers before the key.
    press(Qt::Key_R, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_EQ(settings.string(DictationShortcut::name), "Ctrl+Meta+R");
    // The next press is a new recording, not a second chord.
    press(Qt::Key_F5, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(settings.string(DictationShortcut::name), "Ctrl+Alt+F5");

    auto* recorder = control<ShortcutRecorder>(DictationShortcut::name);
    press(Qt::Key_Escape, Qt::NoModifier);  // gives up, keeps what is recorded
    EXPECT_EQ(settings.string(DictationShortcut::name), "Ctrl+Alt+F5");
    EXPECT_EQ(recorder->keySequence(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F5));

    // The field's clear button, the one button inside its line edit.
    auto* clearButton = recorder->findChild<QLineEdit*>()->findChild<QToolButton*>();
    ASSERT_NE(clearButton, nullptr);
    // Clearing removes the key itself; the check is for no value at all, not for an empty string.
    clearButton->click();
    EXPECT_EQ(settings.object(DictationShortcut::name), std::nullopt);

    // Backspace after a recording clears it the same way the clear button does.
    press(Qt::Key_R, Qt::ControlModifier | Qt::MetaModifier);
    press(Qt::Key_Backspace, Qt::NoModifier);
    EXPECT_EQ(settings.object(DictationShortcut::name), std::nullopt);
}

// The test grabs real keys on the shared display, so the lock is held for its whole length.
TEST_F(GeneralTabTest, ACombinationAnotherClientHoldsIsWarnedAbout) {
    const test::DesktopLock lock;
    ShortcutRegistry registry(settings);
    // The monitor grabs the combination the registry holds, so F9 is recorded before start().
    registry.record(DictationShortcut::name, *KeyCombination::parse("Ctrl+Alt+Meta+F9"));
    ShortcutHotkeyMonitor monitor(std::make_unique<X11GlobalKeyboard>(), registry, logger);
    monitor.start();
    ASSERT_TRUE(test::eventually([&] { return monitor.shortcutGrab() == GrabOutcome::grabbed; }));
    const test::ForeignKeyGrab held(*KeyCombination::parse("Ctrl+Alt+Meta+F10"));
    // ForeignKeyGrab holds Ctrl+Alt+Meta+F10 from another client before the tab opens.
    open([&] { return monitor.shortcutGrab(); });
    auto* warning = control<QWidget>("shortcutWarning");
    EXPECT_FALSE(warning->isVisible());

    // Recording the combination the foreign grab holds makes the grab outcome the tab reads report
    // it as taken.
    press(Qt::Key_F10, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    ASSERT_TRUE(test::processEventsUntil([&] { return warning->isVisible(); }));
    // Besides any nested labels, the warning has at least one label as a direct child.
    EXPECT_EQ(warning->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly) != nullptr, true);
    bool saysTaken = false;
    // The warning text may sit in any of its labels, so all of them are searched.
    for (const QLabel* label : warning->findChildren<QLabel*>()) {
        saysTaken |= label->text().toStdString() == Model::shortcutWarning(GrabOutcome::taken);
    }
    EXPECT_TRUE(saysTaken);
    test::saveScreenshot(tab->grab(), "settings-general-shortcut-taken");

    // F9 is held by no other client, so recording it again lets the monitor grab it, and the
    // warning hides.
    press(Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    EXPECT_TRUE(test::processEventsUntil([&] { return !warning->isVisible(); }));
    EXPECT_EQ(monitor.shortcutGrab(), GrabOutcome::grabbed);
}

// Unlike in AnotherWritersChangesAreShownAndNotWrittenBack, a click on the switch registers the
// entry itself as well as writing the setting.
TEST_F(GeneralTabTest, TheLoginSwitchRegistersAndTheTabShowsTheRealRegistration) {
    open();
    auto* launch = control<QCheckBox>(Model::launchAtLoginKey);
    launch->click();
    EXPECT_TRUE(std::filesystem::exists(loginItem.entryFile()));
    EXPECT_TRUE(settings.boolean(Model::launchAtLoginKey));
    launch->click();
    EXPECT_FALSE(std::filesystem::exists(loginItem.entryFile()));
    EXPECT_FALSE(settings.boolean(Model::launchAtLoginKey));

    // Registered elsewhere (the desktop's startup settings, onboarding) while the tab was away.
    tab->hide();
    // The entry is written behind the hidden tab's back. On show, the tab reads the real
    // registration: the switch is checked and the setting is rewritten to match.
    ASSERT_TRUE(loginItem.setEnabled(true));
    tab->show();
    EXPECT_TRUE(launch->isChecked());
    EXPECT_TRUE(settings.boolean(Model::launchAtLoginKey));
}

}  // namespace
}  // namespace parlo
