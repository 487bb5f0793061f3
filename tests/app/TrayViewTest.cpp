// The tray icon and its Qt menu, made from the menu's rows for a state, in the session's tray.

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/tray/TrayView.hpp"
#include "core/app/AppStateEdit.hpp"
#include "tests/app/QtApplicationEnvironment.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/DesktopLock.hpp"
#include "tests/support/FakeSystemTray.hpp"
#include "tests/support/QtEvents.hpp"
#include "tests/support/Screenshots.hpp"

namespace parlo {
namespace {

using namespace std::chrono_literals;

// Lists the menu's entries as shown, with each separator written as "---", so tests can search
// them or read the first row.
std::vector<QString> texts(const QMenu& menu) {
    std::vector<QString> out;
    for (const QAction* action : menu.actions()) {
        out.push_back(action->isSeparator() ? QStringLiteral("---") : action->text());
    }
    return out;
}

// First action with exactly this text, or null; it looks only at the menu's own actions, so
// submenu entries must be searched through their action's menu().
QAction* actionTitled(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

class TrayViewTest : public ::testing::Test {
  protected:
    // The inputs are filled before the view is built: a ready model, an active hotkey, a set
    // shortcut, a last shape and three available shapes. The view reads inputs through the lambda
    // on each refresh(), so later changes take effect only when refresh() is called, and every
    // command a menu entry triggers is appended to commands.
    void SetUp() override {
        if (!test::inTestSession() || QGuiApplication::instance() == nullptr) {
            GTEST_SKIP() << "needs the X display of scripts/test-session";
        }
        lock = std::make_unique<test::DesktopLock>();
        inputs.values.hotkeyActive = true;
        inputs.values.dictationShortcutSet = true;
        inputs.values.modelReady = true;
        inputs.values.lastShape = {"generic", "Generic", "", true};
        inputs.values.availableShapes = {{"prompt", "Prompt", "", true},
                                         {"email", "Email", "", true},
                                         {"message", "Message", "", true}};
        view = std::make_unique<TrayView>(
            [this] { return inputs; },
            [this](const MenuCommand& command) { commands.push_back(command); });
    }

    std::unique_ptr<test::DesktopLock> lock;
    TrayMenu::Inputs inputs;
    std::vector<MenuCommand> commands;
    std::unique_ptr<TrayView> view;
};

TEST_F(TrayViewTest, TheMenuHoldsTheRowsAndItsButtonsCarryTheirCommands) {
    const QMenu& menu = view->menu();
    EXPECT_EQ(texts(menu).front(), "Parlo");
    EXPECT_FALSE(menu.actions().front()->isEnabled());  // a text, not a button
    QAction* settings = actionTitled(menu, QStringLiteral("Settings…"));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));

    // Email is the shape at index 1 of availableShapes, which is what the ForceNextShape command
    // must carry.
    QAction* force = actionTitled(menu, QStringLiteral("Force next shape →"));
    ASSERT_NE(force, nullptr);
    ASSERT_NE(force->menu(), nullptr);
    QAction* email = actionTitled(*force->menu(), QStringLiteral("Email"));
    ASSERT_NE(email, nullptr);
    email->trigger();
    actionTitled(menu, QStringLiteral("Quit"))->trigger();
    ASSERT_EQ(commands.size(), 2U);
    EXPECT_EQ(commands[0].value,
              MenuCommand::Value(MenuCommand::ForceNextShape{inputs.values.availableShapes[1]}));
    EXPECT_EQ(commands[1].value, MenuCommand::Value(MenuCommand::Quit{}));
}

TEST_F(TrayViewTest, ARefreshFollowsTheStateAndShowsTextsAsTheyAre) {
    inputs.values.status = "Recording";
    // AppStateEdit over the inputs' values pushes history the same way a state edit does.
    AppStateEdit(inputs.values).pushHistory("Fish & chips at 6");
    view->refresh();
    EXPECT_EQ(view->shownIcon(), TrayIcon::recording);
    const auto shown = texts(view->menu());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Status: Recording"), shown.end());
    // Shown with its ampersand, not as a keyboard mnemonic.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Fish && chips at 6"), shown.end());

    // The status still reads Recording, yet the icon turns to warning once accessibility is not
    // trusted, so the warning wins over recording.
    inputs.values.accessibilityTrusted = false;
    view->refresh();
    EXPECT_EQ(view->shownIcon(), TrayIcon::warning);
}

TEST_F(TrayViewTest, TheIconDocksInTheTrayAndTheOpenMenuIsPictured) {
    // The fake tray acts as the host the icon docks into; waitForIcon gives it up to 30 seconds.
    test::FakeSystemTray tray;
    view->show();
    EXPECT_TRUE(test::processEventsUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    EXPECT_TRUE(tray.waitForIcon(30s).has_value());
    EXPECT_EQ(view->icon().toolTip(), "Parlo");

    // A full menu: a forced shape, a dictation to rewrite, recent outputs, the model downloading.
    inputs.values.aiAvailable = true;
    inputs.values.lastOutput = "Can you call me back in ten minutes?";
    inputs.values.modelReady = false;
    // A partly downloaded model, so the menu shows its download progress instead of a ready model.
    inputs.values.modelProgress = 0.426;
    AppStateEdit edit(inputs.values);
    edit.pushHistory("Can you call me back in ten minutes?");
    edit.pushHistory(
        "The weather is nice today, so let's move the team lunch outside to the park by the "
        "river and bring the blankets from the office");
    view->refresh();
    QMenu& menu = view->menu();
    // The menu is popped up and given 200 ms to finish painting before it is grabbed.
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(test::processEventsUntil([&] { return menu.isVisible(); }));
    test::processEventsFor(200ms);
    test::saveScreenshot(menu.grab(), "tray-menu");
    menu.hide();

    // Each of these four icons must load from the theme at 44 by 44 and is saved under its theme
    // icon name.
    for (const TrayIcon icon :
         {TrayIcon::idle, TrayIcon::recording, TrayIcon::microphoneOff, TrayIcon::warning}) {
        const QPixmap pixmap = TrayView::iconFor(icon).pixmap(44, 44);
        EXPECT_FALSE(pixmap.isNull());
        test::saveScreenshot(pixmap, "tray-icon-" + std::string(themeIconName(icon)));
    }
    view->hide();
}

}  // namespace
}  // namespace parlo
