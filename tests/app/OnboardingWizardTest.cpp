// The first-run wizard on the test display: its steps, dots and buttons, Return, the controls
// that store their settings at once, and what Skip, Finish and the close button do.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/onboarding/OnboardingWindowController.hpp"
#include "app/settings/MicrophonePicker.hpp"
#include "app/settings/ShortcutRecorder.hpp"
#include "core/activation/DictationShortcut.hpp"
#include "core/util/CapturingLogger.hpp"
#include "core/util/XdgPaths.hpp"
#include "core/view/OnboardingControlTexts.hpp"
#include "core/view/OnboardingStepContent.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/ApplicationControlSpy.hpp"
#include "tests/support/LoginItemSpy.hpp"
#include "tests/support/QtEvents.hpp"
#include "tests/support/Screenshots.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using Model = OnboardingWizardModel;
using Step = Model::Step;
using Button = Model::Button;

// Each test gets a fresh temporary directory, settings file, spies and controller. Members
// initialise in declaration order, so `dir` must come before `settings`, and `settings` before
// `changes` and `controller`, which hold references to it.
class OnboardingWizardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::inTestSession() || QApplication::instance() == nullptr) {
            GTEST_SKIP() << "needs the X display of scripts/test-session";
        }
        // `finished` counts the controller's finish callbacks, so a test can tell the paths that
        // start the application apart from restart or no-op paths.
        controller.setOnFinished([this] { ++finished; });
    }

    // Shows the wizard and pumps the Qt event loop until the controller has a window and it is
    // visible. A failed wait is only recorded by `EXPECT_TRUE`, so the test continues.
    OnboardingWizard& presented() {
        controller.present();
        EXPECT_TRUE(test::processEventsUntil([&] { return window() && window()->isVisible(); }));
        return *window();
    }
    OnboardingWizard* window() const { return controller.window(); }

    // The buttons the navigation bar shows, left to right.
    static std::vector<Button> shownButtons(OnboardingWizard& wizard) {
        // The fixed order back, skip, next, finish makes the result comparable element by element
        // with `Model::buttons(step)`.
        std::vector<Button> shown;
        for (const Button which : {Button::back, Button::skip, Button::next, Button::finish}) {
            if (wizard.button(which).isVisible()) {
                shown.push_back(which);
            }
        }
        return shown;
    }

    static void pressReturn(QWidget* target) {
        // `sendEvent` delivers the key press and release synchronously to `target`, with no need
        // for keyboard focus or a trip through the X server.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &up);
    }

    template <typename Control>
    Control* control(Step step, const QString& name) {
        // Looks the control up by object name on that step's page only. On a miss it records a
        // failure and returns null, so callers that go on to use the result check it with
        // `ASSERT_NE` first.
        auto* found = window()->page(step).findChild<Control*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // What another process finds in the settings file.
    bool stored(std::string_view key) { return UserDefaults(settings.file(), logger).boolean(key); }

    test::TempDir dir;
    CapturingLogger logger;
    // The settings file lies inside the temporary directory, so no test sees another's stored
    // choices.
    UserDefaults settings{XdgPaths(dir / "config", dir / "data").settingsFile(), logger};
    SettingsChanges changes{settings};
    test::LoginItemSpy loginItem;
    test::ApplicationControlSpy application;
    OnboardingWindowController controller{
        {.settings = settings,
         .changes = changes,
         .loginItem = loginItem,
         .listMicrophones =
             [] {
                 // A single device with id "mic-1" and name "USB microphone"; the microphone check
                 // expects it at combo index 1 of two entries.
                 return std::vector<InputDevice>{{"mic-1", "USB microphone"}};
             },
         .permissionsView =
             [](QWidget* parent) { return new QLabel(QStringLiteral("(permissions)"), parent); }},
        application};
    int finished = 0;
};

// The window is fixed at 560×700 and its frame sits 24 pixels inside the available area's right
// edge. For example, with `available.right()` at 1919 the frame's `right()` must be 1895. It is
// also centred vertically.
TEST_F(OnboardingWizardTest, TheWindowIsAFixedFloatingWindowBesideTheRightEdge) {
    OnboardingWizard& wizard = presented();
    EXPECT_EQ(wizard.windowTitle(), "Welcome to Parlo");
    EXPECT_EQ(wizard.size(), QSize(560, 700));
    EXPECT_EQ(wizard.minimumSize(), wizard.maximumSize());
    EXPECT_TRUE(wizard.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(wizard.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(wizard.frameGeometry().right() + 1, available.right() + 1 - 24);
    EXPECT_EQ(wizard.frameGeometry().center().y(), available.center().y());
    EXPECT_TRUE(controller.isOpen());
}

TEST_F(OnboardingWizardTest, NextWalksEveryStepWithItsDotsAndButtonsAndBackReturns) {
    OnboardingWizard& wizard = presented();
    // Steps are visited in `allSteps` order by clicking Next. The step with raw value 2 shows
    // three accent dots: the current one and those before it.
    for (const Step step : Model::allSteps) {
        SCOPED_TRACE(Model::rawValue(step));
        ASSERT_EQ(wizard.step(), step);
        EXPECT_TRUE(wizard.page(step).isVisible());
        EXPECT_EQ(shownButtons(wizard), Model::buttons(step));
        EXPECT_TRUE(wizard.button(Model::defaultButton(step)).isDefault());
        const auto dots = wizard.dots().dots();
        EXPECT_EQ(std::count(dots.begin(), dots.end(), Model::Dot::accent),
                  Model::rawValue(step) + 1);
        // Only steps with `OnboardingStepContent` have a "title" label to compare.
        if (const auto content = OnboardingStepContent::of(step)) {
            const auto* title = wizard.page(step).findChild<QLabel*>(QStringLiteral("title"));
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->text().toStdString(), content->title);
        }
        test::processEventsFor(std::chrono::milliseconds(100));
        test::saveScreenshot(wizard.grab(),
                             "onboarding-step-" + std::to_string(Model::rawValue(step)));
        if (step != Step::done) {
            wizard.button(Button::next).click();
        }
    }
    // In Qt button text "&&" displays as a single "&". Back from done lands on history, the step
    // before it, and so far nothing has restarted, finished or been stored as completed.
    EXPECT_EQ(wizard.button(Button::finish).text(), "Finish && Restart");
    wizard.button(Button::back).click();
    EXPECT_EQ(wizard.step(), Step::history);
    EXPECT_EQ(application.restarts(), 0);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(stored(Model::completedKey));
}

TEST_F(OnboardingWizardTest, ReturnGoesNextFromAnyControlAndFinishesOnDone) {
    OnboardingWizard& wizard = presented();
    // Return goes to whatever widget holds focus, or to the wizard itself when nothing does.
    pressReturn(wizard.focusWidget() != nullptr ? wizard.focusWidget() : &wizard);
    EXPECT_EQ(wizard.step(), Step::howItWorks);

    // A switch does not take Return; the wizard goes on.
    wizard.setStep(Step::history);
    // Return on the history switch advances to done and does not toggle the switch, so
    // "historyEnabled" stays unstored.
    pressReturn(control<QCheckBox>(Step::history, QStringLiteral("historyEnabled")));
    EXPECT_EQ(wizard.step(), Step::done);
    EXPECT_FALSE(stored("historyEnabled"));

    // Return on done acts as Finish: it stores completion and asks for one restart without calling
    // the finish callback.
    pressReturn(wizard.focusWidget() != nullptr ? wizard.focusWidget() : &wizard);
    EXPECT_TRUE(stored(Model::completedKey));
    EXPECT_FALSE(stored(Model::optedOutKey));
    EXPECT_EQ(application.restarts(), 1);
    EXPECT_EQ(finished, 0);  // the restarted application starts the dictation
}

TEST_F(OnboardingWizardTest, SkipRemembersTheChoiceClosesAndStartsTheApplication) {
    OnboardingWizard& wizard = presented();
    wizard.button(Button::next).click();
    // `QPointer` nulls itself once the wizard is deleted. The wizard is deleted later from the
    // event loop, not inside the click.
    const QPointer<OnboardingWizard> shown(&wizard);
    wizard.button(Button::skip).click();
    EXPECT_FALSE(controller.isOpen());
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(stored(Model::optedOutKey));
    EXPECT_FALSE(stored(Model::completedKey));
    EXPECT_TRUE(test::processEventsUntil([&] { return shown.isNull(); }));
    // The stored opt-out keeps `showIfNeeded` from opening the wizard again.
    EXPECT_FALSE(controller.showIfNeeded());
    EXPECT_FALSE(controller.isOpen());
}

TEST_F(OnboardingWizardTest, TheCloseButtonStartsTheApplicationButTheWizardReturnsAtLaunch) {
    OnboardingWizard& wizard = presented();
    wizard.setStep(Step::engine);
    // Closing starts the application once but stores neither key, so the next launch shows the
    // wizard again, from the first step.
    wizard.close();  // what the window manager's close button asks
    EXPECT_FALSE(controller.isOpen());
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(stored(Model::optedOutKey));
    EXPECT_FALSE(stored(Model::completedKey));

    // A new window starts at the beginning.
    ASSERT_TRUE(controller.showIfNeeded());
    ASSERT_TRUE(controller.isOpen());
    EXPECT_EQ(window()->step(), Step::welcome);
}

TEST_F(OnboardingWizardTest, ASecondPresentRaisesTheOneWindowWhereItIs) {
    OnboardingWizard& wizard = presented();
    wizard.setStep(Step::engine);
    wizard.hide();
    // A second `present` reuses and reshows the hidden window, keeping its step, instead of
    // building a second wizard.
    controller.present();
    EXPECT_EQ(window(), &wizard);
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(wizard.step(), Step::engine);
    int wizards = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        wizards += widget->windowTitle() == "Welcome to Parlo" && widget->isVisible() ? 1 : 0;
    }
    EXPECT_EQ(wizards, 1);
}

TEST_F(OnboardingWizardTest, NotShownAtLaunchOnceSkippedOrFinished) {
    for (const std::string_view key : {Model::optedOutKey, Model::completedKey}) {
        // Each key is set alone and removed again, so either key suppresses the wizard by itself.
        // With neither key set it opens.
        settings.set(key, true);
        EXPECT_FALSE(controller.showIfNeeded()) << key;
        EXPECT_FALSE(controller.isOpen()) << key;
        settings.remove(key);
    }
    EXPECT_TRUE(controller.showIfNeeded());
    EXPECT_TRUE(controller.isOpen());
}

TEST_F(OnboardingWizardTest, EachControlStoresItsSettingAtOnce) {
    OnboardingWizard& wizard = presented();

    wizard.setStep(Step::hotkey);
    auto* recorder = control<ShortcutRecorder>(Step::hotkey, QStringLiteral("toggleDictation"));
    ASSERT_NE(recorder, nullptr);
    // The recorder stores the chord from press and release, in Qt's portable text form
    // "Ctrl+Alt+D".
    QKeyEvent down(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    QApplication::sendEvent(recorder, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    QApplication::sendEvent(recorder, &up);
    EXPECT_EQ(UserDefaults(settings.file(), logger).string(DictationShortcut::name), "Ctrl+Alt+D");

    wizard.setStep(Step::engine);
    auto* system = control<QRadioButton>(Step::engine, QStringLiteral("system"));
    auto* whisper = control<QRadioButton>(Step::engine, QStringLiteral("whisper"));
    auto* note = control<QLabel>(Step::engine, QStringLiteral("engineNote"));
    EXPECT_TRUE(system->isChecked());
    whisper->click();
    EXPECT_EQ(UserDefaults(settings.file(), logger).string("sttEngine"), "whisper");
    // The note text follows the selected engine at once.
    EXPECT_EQ(note->text().toStdString(), OnboardingControlTexts::engineNote("whisper"));
    test::processEventsFor(std::chrono::milliseconds(100));  // the note's new height
    test::saveScreenshot(wizard.grab(), "onboarding-step-3-whisper");
    system->click();
    EXPECT_EQ(UserDefaults(settings.file(), logger).string("sttEngine"), "system");

    wizard.setStep(Step::aiPolish);
    auto* polish = control<QCheckBox>(Step::aiPolish, QStringLiteral("aiPolishEnabled"));
    EXPECT_TRUE(polish->isChecked());  // on until the user turns it off
    polish->click();
    // The default `true` in the read means a `false` result can only come from a written value.
    EXPECT_FALSE(UserDefaults(settings.file(), logger).boolean("aiPolishEnabled", true));
    EXPECT_EQ(
        control<QLabel>(Step::aiPolish, QStringLiteral("polishCaption"))->text().toStdString(),
        OnboardingControlTexts::polishCaption(false));
    test::processEventsFor(std::chrono::milliseconds(100));
    test::saveScreenshot(wizard.grab(), "onboarding-step-4-off");

    // Every change of the login switch registers or unregisters the login item.
    wizard.setStep(Step::startAtLogin);
    auto* login = control<QCheckBox>(Step::startAtLogin, QStringLiteral("launchAtLogin"));
    login->click();
    EXPECT_TRUE(stored("launchAtLogin"));
    login->click();
    EXPECT_FALSE(stored("launchAtLogin"));
    // `requests` records every register (true) or unregister (false) call in order, one per click.
    EXPECT_EQ(loginItem.requests, (std::vector<bool>{true, false}));

    wizard.setStep(Step::microphone);
    // The picker's list, once the sound server's sources arrive.
    auto* microphones = wizard.page(Step::microphone).findChild<QComboBox*>();
    ASSERT_NE(microphones, nullptr);
    // The list fills asynchronously, so the wait is for both entries.
    ASSERT_TRUE(test::processEventsUntil([&] { return microphones->count() == 2; }));
    EXPECT_EQ(microphones->itemText(1), "USB microphone");
    microphones->setCurrentIndex(1);
    // The stored value is the device id, not its display name.
    EXPECT_EQ(UserDefaults(settings.file(), logger).string(MicrophonePicker::key), "mic-1");

    wizard.setStep(Step::history);
    control<QCheckBox>(Step::history, QStringLiteral("historyEnabled"))->click();
    EXPECT_TRUE(stored("historyEnabled"));

    // Another writer's change shows without being written back.
    UserDefaults(settings.file(), logger).set("aiPolishEnabled", true);
    EXPECT_TRUE(test::processEventsUntil([&] { return polish->isChecked(); }));
    EXPECT_EQ(
        control<QLabel>(Step::aiPolish, QStringLiteral("polishCaption"))->text().toStdString(),
        OnboardingControlTexts::polishCaption(true));
}

}  // namespace
}  // namespace parlo
