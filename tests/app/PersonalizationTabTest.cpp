// The Personalization tab on the real widgets, over a real glossary database in a temporary
// folder; the file dialogs and the message box are the test's.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/settings/PersonalizationTab.hpp"
#include "core/personalization/DictionaryStore.hpp"
#include "core/personalization/SnippetsStore.hpp"
#include "core/util/AtomicFile.hpp"
#include "core/util/FakeClock.hpp"
#include "core/util/ReadFile.hpp"
#include "tests/app/QtApplicationEnvironment.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/QtEvents.hpp"
#include "tests/support/ShownTab.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

// Each test gets a glossary database in a temporary folder with a fake clock, and a shown tab
// whose dialogs are lambdas: the first two return `answer`, the third also records the file name
// it is offered, and the fourth collects messages in place of a message box.
class PersonalizationTabTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::inTestSession() || QApplication::instance() == nullptr) {
            GTEST_SKIP() << "needs the X display of scripts/test-session";
        }
        store = std::make_unique<PersonalizationStore>(dir / "brindlex.sqlite3", clock);
        // The tab is created with `new`, and `page` takes it over just below.
        tab = new PersonalizationTab(
            *store, {[this] { return answer; }, [this] { return answer; },
                     [this](const QString& proposed) {
                         proposedNames.push_back(proposed);
                         return answer;
                     },
                     [this](const QString& message) { messages.push_back(message); }});
        page = std::make_unique<test::ShownTab>(tab);
        // A failed show stops SetUp, so no test runs on a tab that never became visible.
        ASSERT_TRUE(page->show());
    }

    // Writes `contents` to a file in the temporary folder and returns its path in the form a file
    // dialog answers with.
    QString file(const std::string& name, std::string_view contents) {
        writeFileAtomically(dir / name, contents);
        return QString::fromStdString((dir / name).string());
    }
    // Finds a menu action by its exact visible text, including the ellipsis; it returns nullptr
    // when there is none, which the tests assert against before triggering.
    QAction* importAction(const QString& text) {
        for (QAction* action : tab->findChildren<QAction*>()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }
    // Looks a child up by object name; returns nullptr when there is no child of that name and
    // type.
    template <typename T>
    T* child(const char* name) {
        return tab->findChild<T*>(QString::fromLatin1(name));
    }
    // The texts of each row of a list, in order.
    std::vector<QStringList> rows(const char* list) {
        std::vector<QStringList> result;
        auto* widget = child<QListWidget>(list);
        for (int i = 0; i < widget->count(); ++i) {
            QStringList texts;
            for (const QLabel* label :
                 widget->itemWidget(widget->item(i))->findChildren<QLabel*>()) {
                texts << label->text();
            }
            result.push_back(texts);
        }
        return result;
    }
    // Clicks the "Remove" of the list's row `index`; the row goes when the events have run.
    void removeRow(const char* list, int index) {
        auto* widget = child<QListWidget>(list);
        const int before = widget->count();
        // Each row widget carries its own button named "remove"; `index` must name an existing
        // row.
        widget->itemWidget(widget->item(index))->findChild<QPushButton*>("remove")->click();
        // The count only drops once the posted events have run, so the wait is on the count, not
        // on the click.
        ASSERT_TRUE(test::processEventsUntil([&] { return widget->count() < before; }));
    }

    test::TempDir dir;
    FakeClock clock;
    std::unique_ptr<PersonalizationStore> store;
    PersonalizationTab* tab = nullptr;  // owned by page
    std::unique_ptr<test::ShownTab> page;
    QString answer;  // what every file dialog answers; empty = cancelled
    std::vector<QString> proposedNames;
    std::vector<QString> messages;
};

TEST_F(PersonalizationTabTest, ImportingATextOrCsvFileShowsWhatWasAddedAndCanBeUndone) {
    // A manual term in place before the import, so the test can show that removing imported terms
    // leaves it.
    DictionaryStore(*store).add("Zoë", DictionaryStore::manual);
    page->hide();
    ASSERT_TRUE(page->show());  // showing reads the store again
    auto* removeImported = child<QPushButton>("removeImported");
    // With only a manual term stored there is nothing imported to remove, so the button is hidden.
    EXPECT_FALSE(removeImported->isVisible());

    QAction* fromFile = importAction("From text or CSV file…");
    ASSERT_NE(fromFile, nullptr);
    // An empty answer stands for a cancelled dialog.
    answer.clear();
    fromFile->trigger();
    EXPECT_TRUE(messages.empty());  // cancelled: nothing to say

    // Four terms across CRLF lines: the blank line is skipped and the spaces around PostgreSQL are
    // trimmed. Lowercase "zoë" is kept beside the manual "Zoë", so the list below shows five rows.
    answer = file("team.csv", "Anaïs,Kubernetes\r\nzoë\r\n\r\n  PostgreSQL  \r\n");
    fromFile->trigger();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages.back(), "Imported 4 new terms (4 found in file).");
    EXPECT_EQ(rows("terms"), (std::vector<QStringList>{
                                 {"Anaïs"}, {"Kubernetes"}, {"PostgreSQL"}, {"Zoë"}, {"zoë"}}));
    EXPECT_TRUE(removeImported->isVisible());
    // The count covers only imported terms (4), not the manual "Zoë".
    EXPECT_EQ(removeImported->text(), "Remove all imported (4)");

    // The same file again finds 4 terms but adds none, since all are already stored.
    fromFile->trigger();
    EXPECT_EQ(messages.back(), "Imported 0 new terms (4 found in file).");
    answer = file("single.txt", "Grace\n");
    fromFile->trigger();
    // With one term the message uses the singular form.
    EXPECT_EQ(messages.back(), "Imported 1 new term (1 found in file).");
    // A path that was never written, so reading it fails.
    answer = QString::fromStdString((dir / "gone.txt").string());
    fromFile->trigger();
    EXPECT_EQ(messages.back(), "Couldn't read that file.");

    // This removes Grace along with the first four imported terms; only the manual term is left,
    // and the button hides again.
    removeImported->click();
    EXPECT_EQ(rows("terms"), (std::vector<QStringList>{{"Zoë"}}));
    EXPECT_FALSE(removeImported->isVisible());
}

TEST_F(PersonalizationTabTest, ImportingContactsFromAVCardFileRunsAsideAndReports) {
    QAction* fromContacts = importAction("From Contacts (vCard file)…");
    ASSERT_NE(fromContacts, nullptr);
    // Two cards in different vCard versions; the test expects their fields to give five new terms.
    answer = file("contacts.vcf",
                  "BEGIN:VCARD\nVERSION:3.0\nN:Lovelace;Ada;;;\nFN:Ada Lovelace\nEND:VCARD\n"
                  "BEGIN:VCARD\nVERSION:4.0\nN:Hopper;Grace;;;\nFN:Grace Hopper\n"
                  "ORG:US Navy\nEND:VCARD\n");
    fromContacts->trigger();
    // Until the file is read the menu is off and the bar moves.
    EXPECT_TRUE(tab->importing());
    EXPECT_FALSE(child<QPushButton>("import")->isEnabled());
    EXPECT_TRUE(child<QProgressBar>("importProgress")->isVisible());

    // The menu and the bar are checked only after the import has finished and its result has come
    // back to the GUI thread.
    ASSERT_TRUE(test::processEventsUntil([&] { return !tab->importing(); }));
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages.back(), "Imported 5 new terms from Contacts.");
    EXPECT_TRUE(child<QPushButton>("import")->isEnabled());
    EXPECT_FALSE(child<QProgressBar>("importProgress")->isVisible());
    EXPECT_EQ(rows("terms").size(), 5U);
    EXPECT_EQ(child<QPushButton>("removeImported")->text(), "Remove all imported (5)");

    // Text with no card in it; the import ends with a failure message instead of a count.
    answer = file("notes.vcf", "not an address book\n");
    fromContacts->trigger();
    ASSERT_TRUE(test::processEventsUntil([&] { return !tab->importing(); }));
    EXPECT_EQ(messages.back(), "Contacts import failed.");
}

TEST_F(PersonalizationTabTest, ExportWritesTheGlossaryUnderTheProposedName) {
    auto* exportButton = child<QPushButton>("export");
    // With no terms stored, export is disabled.
    EXPECT_FALSE(exportButton->isEnabled());  // nothing to export yet

    auto* field = child<QLineEdit>("term");
    for (const char* term : {"Kubernetes", "Anaïs"}) {
        field->setText(QString::fromUtf8(term));
        child<QPushButton>("addTerm")->click();
    }
    ASSERT_TRUE(exportButton->isEnabled());
    const auto target = dir / "exported.txt";
    answer = QString::fromStdString(target.string());
    exportButton->click();
    EXPECT_EQ(proposedNames, (std::vector<QString>{"parlo-dictionary.txt"}));
    // The file is written in sorted order, one term per line, with no newline after the last term,
    // even though the terms were added in the opposite order.
    EXPECT_EQ(readWholeFile(target), "Anaïs\nKubernetes");
    // A successful export shows no message.
    EXPECT_TRUE(messages.empty());
}

TEST_F(PersonalizationTabTest, TermsAndSnippetsAreAddedAndRemovedInTheLists) {
    auto* term = child<QLineEdit>("term");
    auto* addTerm = child<QPushButton>("addTerm");
    addTerm->click();  // an empty field adds nothing
    EXPECT_TRUE(rows("terms").empty());
    term->setText("Zoë");
    addTerm->click();
    // A successful add clears the field.
    EXPECT_TRUE(term->text().isEmpty());
    EXPECT_EQ(rows("terms"), (std::vector<QStringList>{{"Zoë"}}));
    // Terms typed into the field are stored as manual terms.
    EXPECT_EQ(DictionaryStore(*store).count(DictionaryStore::manual), 1);
    removeRow("terms", 0);
    EXPECT_TRUE(DictionaryStore(*store).list().empty());

    auto* cue = child<QLineEdit>("cue");
    auto* body = child<QLineEdit>("body");
    auto* addSnippet = child<QPushButton>("addSnippet");
    cue->setText("sig");
    addSnippet->click();  // no body yet
    EXPECT_TRUE(rows("snippets").empty());
    // A rejected snippet keeps its cue, so nothing typed is lost.
    EXPECT_EQ(cue->text(), "sig");
    body->setText("Best, Zoë");
    addSnippet->click();
    cue->setText("addr");
    body->setText("1 Main Street, Springfield");
    addSnippet->click();
    EXPECT_TRUE(cue->text().isEmpty() && body->text().isEmpty());
    // The snippet rows are sorted by cue, so "addr" comes before "sig" although it was added
    // second.
    EXPECT_EQ(rows("snippets"), (std::vector<QStringList>{{"addr", "1 Main Street, Springfield"},
                                                          {"sig", "Best, Zoë"}}));
    // Row 1 is "sig", by the order checked just above.
    removeRow("snippets", 1);
    EXPECT_EQ(SnippetsStore(*store).list(50),
              (std::map<std::string, std::string>{{"addr", "1 Main Street, Springfield"}}));
}

// Fills the store with manual and imported terms and with snippets (one spans two lines, one is
// long), then shows the tab again so it rereads the store before the screenshot is saved.
TEST_F(PersonalizationTabTest, Picture) {
    DictionaryStore dictionary(*store);
    for (const char* term : {"Zoë", "Kubernetes", "PostgreSQL"}) {
        dictionary.add(term, DictionaryStore::manual);
    }
    dictionary.importTerms({"Anaïs Nin", "Grace Hopper", "Ada Lovelace", "Analytical Engines"});
    SnippetsStore snippets(*store);
    snippets.set("sig", "Best regards,\nZoë Martin");
    snippets.set("addr", "1 Main Street, Springfield, 12345");
    snippets.set("zoom",
                 "Join the meeting at https://meet.example.org/parlo-weekly — passcode 4821, "
                 "dial-in details in the calendar invitation");
    page->hide();
    ASSERT_TRUE(page->show());
    page->save("settings-personalization");
}

}  // namespace
}  // namespace parlo
