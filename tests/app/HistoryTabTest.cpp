// The History tab over a real encrypted store whose key is in the session's keyring: the toggle
// and retention bound to their settings, search as you type, export of the plain-text file,
// clear all after confirmation, the rows' context menu, and new dictations appearing.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QThreadPool>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/QtMainQueue.hpp"
#include "app/StateSignals.hpp"
#include "app/settings/HistoryListModel.hpp"
#include "app/settings/HistoryTab.hpp"
#include "app/settings/SettingsChanges.hpp"
#include "core/history/HistoryExport.hpp"
#include "core/history/HistoryKeyStore.hpp"
#include "core/util/ReadFile.hpp"
#include "core/view/HistoryTabModel.hpp"
#include "platform/linux/SecretServiceStore.hpp"
#include "tests/app/QtApplicationEnvironment.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/AppStateHarness.hpp"
#include "tests/support/DesktopLock.hpp"
#include "tests/support/IsolatedKeyring.hpp"
#include "tests/support/QtEvents.hpp"
#include "tests/support/Screenshots.hpp"

namespace parlo {
namespace {

using namespace std::chrono_literals;

// Writes one desktop entry into `folder` and returns that folder as the only place to look for
// applications. A record with this entry's ID is therefore captioned with its Name, while any
// other ID is shown as it stands.
std::vector<std::filesystem::path> installedApplications(const test::TempDir& folder) {
    std::ofstream(folder / "org.gnome.TextEditor.desktop")
        << "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=gnome-text-editor\n";
    return {folder.path()};
}

// `names` is built from `applications`, which is declared before it and so already exists.
// `keyring` wraps `sessionKeyring` the same way. `lock` is declared first and is released last.
class HistoryTabTest : public ::testing::Test {
  protected:
    // History is switched on before the state is built, so the tab opens with its list. The
    // editor's rewrite returns a recognisable prefix that the context-menu test looks for. The
    // services' history is swapped for an opener that keeps its key in the isolated keyring and
    // its file in the harness directory. StateSignals needs both the state and the queue, so it
    // comes after them.
    void SetUp() override {
        if (!test::inTestSession() || QApplication::instance() == nullptr) {
            GTEST_SKIP() << "needs the display and keyring of scripts/test-session";
        }
        // The context menu grabs the pointer and keyboard of the shared display.
        lock = std::make_unique<test::DesktopLock>();
        harness.settings->set(HistoryTabModel::enabledKey, true);
        harness.editor->onRewrite = [](std::string_view text, RewriteAction) {
            return "Rewritten: " + std::string(text);
        };
        AppServices services = harness.services();
        services.history =
            std::make_shared<HistoryStoreOpener>(keyring, harness.dir / "history.sqlite3");
        state = std::make_unique<AppState>(std::move(services));
        queue = std::make_unique<QtMainQueue>();
        stateSignals = std::make_unique<StateSignals>(state->properties(), *queue);
        settingsChanges = std::make_unique<SettingsChanges>(*harness.settings);
    }

    // The tab goes first so it starts no further store work. Pool tasks and the state's background
    // work are then drained before any member is destroyed. gtest runs TearDown after a skip in
    // SetUp too, so `state` may be null.
    void TearDown() override {
        tab.reset();
        QThreadPool::globalInstance()->waitForDone();  // their work reads the state
        if (state) {
            state->waitForBackgroundWork();
        }
    }

    // The function throws instead of asserting because it returns a reference. A thrown exception
    // fails the test with its message.
    HistoryStore& store() {
        const auto opened = state->historyStore();
        if (!opened) {
            throw std::runtime_error("the history store does not open");
        }
        return *opened;
    }

    // A record made `age` before the harness's clock.
    void add(std::string id, std::chrono::seconds age, std::optional<std::string> app,
             std::string raw, std::string polished) {
        // Every record gets the same "email"/"Email" pair, which is why each caption ends in " ·
        // Email".
        store().add({std::move(id), harness.clock->now() - age, std::move(app), "email", "Email",
                     std::move(raw), std::move(polished)});
    }

    // The dialogs are replaced with lambdas. chooseExportPath records each proposed name and
    // returns `exportPath`, and confirmClearAll counts the request and answers with `confirm`.
    // Both read the fixture's fields when they are called, so a test can change them between
    // clicks.
    void open() {
        HistoryTab::Dialogs dialogs;
        dialogs.chooseExportPath = [this](const QString& proposed) {
            proposedNames.push_back(proposed);
            return exportPath;
        };
        dialogs.confirmClearAll = [this] {
            ++confirmations;
            return confirm;
        };
        tab = std::make_unique<HistoryTab>(*state, *harness.settings, *settingsChanges,
                                           *harness.pasteboard, *stateSignals, names, dialogs);
        tab->resize(980, 600);
        tab->show();
        ASSERT_TRUE(test::processEventsUntil([&] { return tab->isVisible(); }));
        settle();
    }

    // Lets every store access the tab started finish and their results reach the list.
    void settle() {
        // The event loop is processed twice after the workers are idle. Results posted from the
        // pool are delivered first, then any events posted while delivering them.
        ASSERT_TRUE(test::processEventsUntil(
            [] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    template <typename Widget>
    Widget& child(const char* name) {
        auto* widget = tab->findChild<Widget*>(QString::fromLatin1(name));
        if (widget == nullptr) {
            throw std::runtime_error(std::string("the tab has no ") + name);
        }
        return *widget;
    }

    // The model behind the list view reflects the current search, not the whole store.
    QAbstractItemModel& rows() { return *child<QListView>("list").model(); }
    // DisplayRole is the polished text; captionRole and shownRawRole give a row's caption and its
    // raw text.
    QString rowText(int row, int role = Qt::DisplayRole) {
        return rows().index(row, 0).data(role).toString();
    }

    // Setting the text starts a search, just as typing does. settle waits until the store query
    // has answered.
    void search(const QString& text) {
        child<QLineEdit>("search").setText(text);
        settle();
    }

    // Right-clicks row `row` and returns the menu that opens.
    QMenu& contextMenu(int row) {
        // The context-menu event is sent straight to the viewport at the centre of the row, with
        // both its local and global positions. The menu is then looked for as the active popup.
        auto& list = child<QListView>("list");
        const QPoint where = list.visualRect(rows().index(row, 0)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, where,
                                list.viewport()->mapToGlobal(where));
        QCoreApplication::sendEvent(list.viewport(), &event);
        QMenu* menu = nullptr;
        EXPECT_TRUE(test::processEventsUntil([&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu != nullptr;
        }));
        // EXPECT has already recorded the failure; throwing ends the test so the caller never
        // holds a null menu.
        if (menu == nullptr) {
            throw std::runtime_error("no context menu opened");
        }
        return *menu;
    }

    // The text must match exactly, including the arrow on submenu items. An unknown item throws,
    // which fails the test.
    static QAction& item(QMenu& menu, const QString& text) {
        for (QAction* action : menu.actions()) {
            if (action->text() == text) {
                return *action;
            }
        }
        throw std::runtime_error("the menu has no item " + text.toStdString());
    }

    // Chooses `text` in the menu the way a click does: the menu closes, then the item runs.
    void choose(QMenu& menu, const QString& text) {
        // Closing before triggering keeps the order a real click has. settle then lets any store
        // work the item started finish.
        QAction& action = item(menu, text);
        menu.close();
        action.trigger();
        settle();
    }

    std::unique_ptr<test::DesktopLock> lock;
    test::AppStateHarness harness;
    SecretServiceStore sessionKeyring;
    test::IsolatedKeyring keyring{sessionKeyring};
    test::TempDir applications;
    ApplicationNames names{installedApplications(applications)};
    std::unique_ptr<AppState> state;
    std::unique_ptr<QtMainQueue> queue;
    std::unique_ptr<StateSignals> stateSignals;
    std::unique_ptr<SettingsChanges> settingsChanges;
    std::unique_ptr<HistoryTab> tab;

    // An empty path answers the export dialog as a cancel.
    QString exportPath;
    std::vector<QString> proposedNames;
    // Clear all is declined unless a test sets this to true.
    bool confirm = false;
    int confirmations = 0;
};

TEST_F(HistoryTabTest, SearchesTheEncryptedStoreAsYouTypeAndNamesTheApplications) {
    // The records are one, two and three hours old. Rows are listed newest first, so A is row 0
    // and C is row 2.
    add("A", 1h, "org.gnome.TextEditor", "send the invoice today", "Send the invoice today.");
    add("B", 2h, "com.example.Gone", "Lunch at noon?", "Lunch at noon?");
    add("C", 3h, std::nullopt, "meeting notes for thursday", "Meeting notes for Thursday.");
    open();

    // The texts are sealed on disk under a key that only the keyring holds.
    const auto key =
        sessionKeyring.read(keyring.service(HistoryKeyStore::service), HistoryKeyStore::account);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->size(), 32U);
    // The plain word does not appear anywhere in the database file.
    EXPECT_EQ(readWholeFile(harness.dir / "history.sqlite3").find("invoice"), std::string::npos);

    ASSERT_EQ(rows().rowCount(), 3);
    EXPECT_EQ(rowText(0), "Send the invoice today.");
    // The caption names the application from its desktop entry. The unknown ID in row 1 stays as
    // it is, and a record without an application shows "—".
    EXPECT_TRUE(rowText(0, HistoryListModel::captionRole).endsWith(" · Text Editor · Email"));
    EXPECT_EQ(rowText(0, HistoryListModel::shownRawRole), "send the invoice today");
    EXPECT_TRUE(rowText(1, HistoryListModel::captionRole).endsWith(" · com.example.Gone · Email"));
    EXPECT_EQ(rowText(1, HistoryListModel::shownRawRole), "");  // the same as the polished text
    EXPECT_TRUE(rowText(2, HistoryListModel::captionRole).endsWith(" · — · Email"));
    // The count label says "entries" for plural and "entry" for one, as the later search shows.
    EXPECT_EQ(child<QLabel>("count").text(), "3 entries");

    // The upper-case query still finds the lower-case text.
    search("INVOICE");
    ASSERT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(rowText(0), "Send the invoice today.");
    EXPECT_EQ(child<QLabel>("count").text(), "1 entry");

    // With no match the list is empty but the history is not, so export stays enabled and only the
    // title shows.
    search("zebra");
    EXPECT_EQ(rows().rowCount(), 0);
    EXPECT_TRUE(child<QLabel>("emptyTitle").isVisible());
    EXPECT_EQ(child<QLabel>("emptyTitle").text(), "No matches.");
    EXPECT_FALSE(child<QLabel>("emptyCaption").isVisible());
    EXPECT_TRUE(child<QPushButton>("export").isEnabled());

    // An empty query brings back all three rows.
    search("");
    EXPECT_EQ(rows().rowCount(), 3);
    EXPECT_TRUE(child<QListView>("list").isVisible());
}

TEST_F(HistoryTabTest, OffShowsOnlyTheToggleAndFollowsTheSettingBothWays) {
    // History is switched off before the tab opens, so the tab starts with only its toggle
    // showing.
    harness.settings->set(HistoryTabModel::enabledKey, false);
    add("A", 1h, std::nullopt, "one", "One.");
    open();
    auto& toggle = child<QCheckBox>("enabled");
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_FALSE(child<QWidget>("content").isVisible());
    EXPECT_EQ(child<QLabel>("enabledCaption").text().toStdString(), HistoryTabModel::captionOff);

    // The click writes the setting, reveals the content, and loads the one stored record once
    // settle returns.
    toggle.click();
    settle();
    EXPECT_TRUE(harness.settings->boolean(HistoryTabModel::enabledKey));
    EXPECT_TRUE(child<QWidget>("content").isVisible());
    EXPECT_EQ(child<QLabel>("enabledCaption").text().toStdString(), HistoryTabModel::captionOn);
    EXPECT_EQ(rows().rowCount(), 1);

    harness.settings->set(HistoryTabModel::enabledKey, false);  // another writer
    // The change arrives through settings notification, so the check waits for it.
    EXPECT_TRUE(test::processEventsUntil([&] { return !toggle.isChecked(); }));
    EXPECT_FALSE(child<QWidget>("content").isVisible());
}

TEST_F(HistoryTabTest, ExportWritesTheWholeHistoryAsPlainTextWhateverTheSearch) {
    add("A", 1h, "org.gnome.TextEditor", "send the invoice", "Send the invoice.");
    add("B", 2h, std::nullopt, "hello", "Hello.");
    open();
    // The search narrows the list to one row, yet the export below still contains both records.
    search("invoice");
    const test::TempDir out;

    exportPath.clear();  // the user cancels
    // Cancelling the dialog writes nothing into the output folder.
    child<QPushButton>("export").click();
    settle();
    EXPECT_TRUE(std::filesystem::is_empty(out.path()));

    exportPath = QString::fromStdString((out / "history.txt").string());
    child<QPushButton>("export").click();
    settle();
    // A name is proposed on each click, including the cancelled one.
    ASSERT_EQ(proposedNames.size(), 2U);
    EXPECT_EQ(proposedNames.back().toStdString(),
              HistoryExport::suggestedFileName(harness.clock->now()));
    const std::string text = readWholeFile(out / "history.txt");
    // The file starts with a header that counts both records, not the one row the search shows.
    EXPECT_EQ(text.rfind("Parlo dictation history (2 entries)\n\n", 0), 0U) << text;
    EXPECT_EQ(text, HistoryExport::plainText(store().all()));
    // Only the owner may read or write the exported file.
    EXPECT_EQ(
        std::filesystem::status(out / "history.txt").permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(HistoryTabTest, ClearAllDeletesOnlyAfterConfirmation) {
    add("A", 1h, std::nullopt, "one", "One.");
    add("B", 2h, std::nullopt, "two", "Two.");
    open();
    auto& clear = child<QPushButton>("clearAll");
    ASSERT_TRUE(clear.isEnabled());

    confirm = false;
    // Declining asks exactly once and leaves both the store and the list untouched.
    clear.click();
    settle();
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(store().count(), 2);
    EXPECT_EQ(rows().rowCount(), 2);

    confirm = true;
    // After confirming, the store is emptied, the empty state shows its no-history texts, and both
    // buttons are disabled.
    clear.click();
    settle();
    EXPECT_EQ(store().count(), 0);
    EXPECT_EQ(rows().rowCount(), 0);
    EXPECT_EQ(child<QLabel>("emptyTitle").text(), "No history yet.");
    EXPECT_EQ(child<QLabel>("emptyCaption").text(), "Dictate something and it'll appear here.");
    EXPECT_FALSE(clear.isEnabled());
    EXPECT_FALSE(child<QPushButton>("export").isEnabled());
    test::saveScreenshot(tab->grab(), "settings-history-empty");
}

TEST_F(HistoryTabTest, TheContextMenuCopiesRewritesAndDeletesTheRecord) {
    add("A", 1h, std::nullopt, "first raw", "First polished.");
    add("B", 2h, std::nullopt, "second raw", "Second polished.");
    open();

    QMenu& menu = contextMenu(0);
    QMenu* rewrites = item(menu, "Rewrite →").menu();
    QMenu* reshapes = item(menu, "Reshape as →").menu();
    ASSERT_NE(rewrites, nullptr);
    ASSERT_NE(reshapes, nullptr);
    // There is one rewrite item for each rewrite action, and one reshape item for each shape the
    // state offers, in the state's order.
    EXPECT_EQ(rewrites->actions().size(), static_cast<qsizetype>(allRewriteActions.size()));
    ASSERT_EQ(reshapes->actions().size(),
              static_cast<qsizetype>(state->snapshot().availableShapes.size()));
    EXPECT_EQ(reshapes->actions().front()->text().toStdString(),
              state->snapshot().availableShapes.front().name);
    choose(menu, "Copy polished");
    EXPECT_EQ(harness.pasteboard->text(), "First polished.");

    choose(contextMenu(0), "Copy raw");
    EXPECT_EQ(harness.pasteboard->text(), "first raw");

    QMenu& again = contextMenu(0);
    QAction* rewrite = item(again, "Rewrite →").menu()->actions().front();
    again.close();
    // The rewrite runs as state background work, so the check waits for that work. The harness
    // editor rewrites the polished text, giving "Rewritten: First polished.".
    rewrite->trigger();
    state->waitForBackgroundWork();
    EXPECT_EQ(harness.pasteboard->text(), "Rewritten: First polished.");

    // Row 1 is the older record B; deleting it leaves A in both the store and the list.
    choose(contextMenu(1), "Delete");
    EXPECT_EQ(store().count(), 1);
    ASSERT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(rowText(0), "First polished.");
}

TEST_F(HistoryTabTest, ChoosingSevenDaysPurgesOlderRecordsAndKeepForeverKeepsThem) {
    // The records are 1, 10 and 100 days old.
    add("day", 24h, std::nullopt, "a", "A.");
    add("tenDays", 240h, std::nullopt, "b", "B.");
    add("hundredDays", 2400h, std::nullopt, "c", "C.");
    open();
    auto& retention = child<QComboBox>("retention");
    // setCurrentIndex alone does not emit activated. Emitting it by hand makes the change count as
    // the user's choice, which is what prunes.
    const auto pick = [&](const QString& title) {
        const int index = retention.findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        retention.setCurrentIndex(index);
        emit retention.activated(index);
        settle();
    };

    // "Keep forever" is stored as 0 and deletes nothing.
    pick("Keep forever");
    EXPECT_EQ(harness.settings->integer(HistoryTabModel::retentionKey, -1), 0);
    EXPECT_EQ(store().count(), 3);
    EXPECT_EQ(rows().rowCount(), 3);

    // Seven days stores 7 and purges the 10- and 100-day records, leaving only the one-day record
    // "A.".
    pick("7 days");
    EXPECT_EQ(harness.settings->integer(HistoryTabModel::retentionKey, -1), 7);
    EXPECT_EQ(store().count(), 1);
    ASSERT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(rowText(0), "A.");

    harness.settings->set(HistoryTabModel::retentionKey, std::int64_t{14});  // another writer
    EXPECT_TRUE(test::processEventsUntil([&] { return retention.currentText() == "14 days"; }));
    EXPECT_EQ(store().count(), 1);  // only the user's choice here prunes
}

TEST_F(HistoryTabTest, ADeliveredDictationAppearsInTheOpenList) {
    // The model is prepared and its work awaited first. The application context is set so the
    // dictated record carries that application's ID.
    state->prepareModel();
    state->waitForBackgroundWork();
    harness.appContext->set("org.gnome.TextEditor");
    open();
    EXPECT_EQ(rows().rowCount(), 0);

    // The new record reaches the open list without the tab being reopened.
    harness.dictate(*state, test::AppStateHarness::speech());
    ASSERT_TRUE(test::processEventsUntil([&] { return rows().rowCount() == 1; }));
    settle();
    // The polished text comes from the harness editor.
    EXPECT_EQ(rowText(0), "Polished: hello world");
    EXPECT_TRUE(rowText(0, HistoryListModel::captionRole).contains(" · Text Editor · "));
}

TEST_F(HistoryTabTest, Screenshot) {
    // A long paragraph, a short line and a two-line text, aged minutes, hours and over a day, fill
    // the list for the screenshot.
    add("A", 5min, "org.gnome.TextEditor", "um so the quarterly numbers look good lets send them",
        "The quarterly numbers look good. Let's send them to the team before Friday so everyone "
        "has time to read them, and ask Dana to add the regional breakdown she mentioned in "
        "Tuesday's meeting, including the charts for the northern and southern offices and the "
        "notes on hiring. Then book the big room for the review, order lunch for twelve people, "
        "and remind everyone that the slides are due on Wednesday evening at the latest, since "
        "the printer needs a day and the board wants paper copies.");
    add("B", 2h, "org.mozilla.firefox", "Lunch at noon?", "Lunch at noon?");
    add("C", 26h, std::nullopt, "remember to call the dentist",
        "Remember to call the dentist.\nAsk about Thursday.");
    open();
    EXPECT_EQ(rows().rowCount(), 3);
    test::saveScreenshot(tab->grab(), "settings-history");
}

}  // namespace
}  // namespace parlo
