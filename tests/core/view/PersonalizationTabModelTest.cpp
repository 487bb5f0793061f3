// What the Personalization tab reads, writes, imports and exports, and the messages it shows.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/db/Database.hpp"
#include "core/personalization/DictionaryStore.hpp"
#include "core/personalization/SnippetsStore.hpp"
#include "core/util/AtomicFile.hpp"
#include "core/util/FakeClock.hpp"
#include "core/util/ReadFile.hpp"
#include "core/view/PersonalizationTabModel.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using Model = PersonalizationTabModel;
using Strings = std::vector<std::string>;

TEST(PersonalizationTabModel, MessagesTakeTheSingularOnlyForOneNewTerm) {
    struct Case {
        std::int64_t added;
        std::size_t found;
        std::string fromFile;
        std::string fromContacts;
    };
    // The singular follows only the added count: one added term reads "term" even when 2 were
    // found. The found count is printed as is.
    const Case cases[] = {
        {0, 0, "Imported 0 new terms (0 found in file).", "Imported 0 new terms from Contacts."},
        {0, 3, "Imported 0 new terms (3 found in file).", "Imported 0 new terms from Contacts."},
        {1, 1, "Imported 1 new term (1 found in file).", "Imported 1 new term from Contacts."},
        {1, 2, "Imported 1 new term (2 found in file).", "Imported 1 new term from Contacts."},
        {2, 2, "Imported 2 new terms (2 found in file).", "Imported 2 new terms from Contacts."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Model::fileImportMessage(c.added, c.found), c.fromFile);
        EXPECT_EQ(Model::contactsImportMessage(c.added), c.fromContacts);
    }
    EXPECT_EQ(Model::removeImportedLabel(3), "Remove all imported (3)");
}

// The helpers share one in-memory store on a fake clock. file() writes real files under a
// temporary directory, and terms() lists the glossary through the same store.
class PersonalizationTabActions : public ::testing::Test {
  protected:
    std::filesystem::path file(const std::string& name, std::string_view contents) {
        const auto path = dir / name;
        writeFileAtomically(path, contents);
        return path;
    }
    Strings terms() { return DictionaryStore(*store).list(); }

    test::TempDir dir;
    FakeClock clock;
    std::unique_ptr<PersonalizationStore> store = PersonalizationStore::inMemory(clock);
};

TEST_F(PersonalizationTabActions, ImportingAFileReportsWhatWasNewAndWhatWasFound) {
    struct Case {
        std::string contents;
        std::string message;
        Strings terms;  // the glossary afterwards
    };
    // The cases run in order against one store, so each expected glossary includes the earlier
    // imports and is listed sorted.
    const Case cases[] = {
        // Names split at commas and any line break, trimmed, the first spelling kept.
        {"Zoë,Kubernetes\r\nzoë\r\n\r\n  Anaïs  \n",
         "Imported 3 new terms (3 found in file).",
         {"Anaïs", "Kubernetes", "Zoë"}},
        // The same file again adds nothing.
        {"Zoë,Kubernetes\r\nzoë\r\n\r\n  Anaïs  \n",
         "Imported 0 new terms (3 found in file).",
         {"Anaïs", "Kubernetes", "Zoë"}},
        // A byte-order mark is not part of the first term.
        {"\xEF\xBB\xBFPostgreSQL\nKubernetes",
         "Imported 1 new term (2 found in file).",
         {"Anaïs", "Kubernetes", "PostgreSQL", "Zoë"}},
        {"",
         "Imported 0 new terms (0 found in file).",
         {"Anaïs", "Kubernetes", "PostgreSQL", "Zoë"}},
        // Not UTF-8: nothing is imported.
        {"Fran\xe7ois\n", "Couldn't read that file.", {"Anaïs", "Kubernetes", "PostgreSQL", "Zoë"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Model::importFile(*store, file("terms.csv", c.contents)), c.message)
            << c.contents;
        EXPECT_EQ(terms(), c.terms) << c.contents;
    }
    // The four terms came from files, so all four count as imported.
    EXPECT_EQ(Model::read(*store).importedCount, 4);
    EXPECT_EQ(Model::importFile(*store, dir / "missing.txt"), "Couldn't read that file.");
}

TEST_F(PersonalizationTabActions, ImportingContactsTakesEachNameOnce) {
    DictionaryStore(*store).add("Ada", DictionaryStore::manual);
    // Terms come from the N parts, ORG and NICKNAME; the FN full names are not added.
    const auto cards = file("contacts.vcf",
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lovelace;Ada;;;\r\nFN:Ada Lovelace\r\n"
                            "ORG:Analytical Engines\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Hopper;Grace;;;\r\nFN:Grace Hopper\r\n"
                            "NICKNAME:Amazing Grace\r\nEND:VCARD\r\n");
    // Six names are found, but Ada was already added by hand, so 5 are new.
    EXPECT_EQ(Model::importContacts(*store, cards), "Imported 5 new terms from Contacts.");
    EXPECT_EQ(terms(), (Strings{"Ada", "Amazing Grace", "Analytical Engines", "Grace", "Hopper",
                                "Lovelace"}));
    // The hand-typed Ada is not counted as imported.
    EXPECT_EQ(Model::read(*store).importedCount, 5);
    EXPECT_EQ(Model::importContacts(*store, cards), "Imported 0 new terms from Contacts.");

    // A file with no card and a missing file get the same failure message.
    EXPECT_EQ(Model::importContacts(*store, file("notes.txt", "just some notes\n")),
              "Contacts import failed.");
    EXPECT_EQ(Model::importContacts(*store, dir / "missing.vcf"), "Contacts import failed.");
}

TEST_F(PersonalizationTabActions, EditsTakeFieldsOnlyWhenFilledAndStoreThemAsTyped) {
    // Only an empty string is refused; whitespace is stored exactly as typed and stays removable.
    EXPECT_FALSE(Model::addTerm(*store, ""));
    EXPECT_TRUE(Model::addTerm(*store, "   "));  // only emptiness is refused
    EXPECT_TRUE(Model::addTerm(*store, "Zoë"));
    // A snippet needs both a cue and a body.
    EXPECT_FALSE(Model::addSnippet(*store, "sig", ""));
    EXPECT_FALSE(Model::addSnippet(*store, "", "Best, Zoë"));
    EXPECT_TRUE(Model::addSnippet(*store, "sig", "Best, Zoë"));
    EXPECT_TRUE(Model::addSnippet(*store, "addr", "1 Main St"));
    // Lists holds terms, the imported count, then snippets ordered by cue.
    EXPECT_EQ(Model::read(*store),
              (Model::Lists{{"   ", "Zoë"}, 0, {{"addr", "1 Main St"}, {"sig", "Best, Zoë"}}}));

    Model::removeTerm(*store, "   ");
    Model::removeSnippet(*store, "sig");
    EXPECT_EQ(Model::read(*store), (Model::Lists{{"Zoë"}, 0, {{"addr", "1 Main St"}}}));
}

TEST_F(PersonalizationTabActions, RemovingImportedKeepsTheTermsTypedIn) {
    Model::addTerm(*store, "Zoë");
    // Zoë is already typed in, so only Kubernetes and Anaïs are new out of 3.
    EXPECT_EQ(Model::importFile(*store, file("t.txt", "Kubernetes\nZoë\nAnaïs")),
              "Imported 2 new terms (3 found in file).");
    // Only imported terms go; the hand-typed Zoë stays.
    Model::removeImported(*store);
    EXPECT_EQ(Model::read(*store), (Model::Lists{{"Zoë"}, 0, {}}));
}

TEST_F(PersonalizationTabActions, ExportWritesEveryTermOneALine) {
    Model::addTerm(*store, "Zoë");
    Model::importFile(*store, file("t.txt", "Kubernetes,Anaïs"));
    // The out directory does not exist before the export.
    const auto exported = dir / "out" / "parlo-dictionary.txt";
    Model::exportTo(*store, exported);
    // Export is sorted, one term per line, with no trailing newline.
    EXPECT_EQ(readWholeFile(exported), "Anaïs\nKubernetes\nZoë");
    // Where nothing can be written, nothing happens.
    EXPECT_NO_THROW(Model::exportTo(*store, dir.path()));
}

TEST_F(PersonalizationTabActions, StoreErrorsShowEmptyListsAndCountNothingImported) {
    Model::addTerm(*store, "Zoë");
    Model::addSnippet(*store, "sig", "Best, Zoë");
    // Dropping the dictionary table makes every glossary call hit a store error.
    store->queue().write([](Database& db) { db.execute("DROP TABLE dictionary;"); });
    // The glossary reads as empty with 0 imported, while snippets in the other table still read.
    EXPECT_EQ(Model::read(*store), (Model::Lists{{}, 0, {{"sig", "Best, Zoë"}}}));
    // The result reflects only that the field was filled, not whether the store accepted it.
    EXPECT_TRUE(Model::addTerm(*store, "Kubernetes"));
    EXPECT_NO_THROW(Model::removeTerm(*store, "Zoë"));
    EXPECT_NO_THROW(Model::removeImported(*store));
    // The terms are still parsed and counted as found, but none can be added.
    EXPECT_EQ(Model::importFile(*store, file("t.txt", "Kubernetes,Anaïs")),
              "Imported 0 new terms (2 found in file).");

    store->queue().write([](Database& db) { db.execute("DROP TABLE snippets;"); });
    // With both tables gone, read returns a default, empty Lists.
    EXPECT_EQ(Model::read(*store), Model::Lists{});
    EXPECT_TRUE(Model::addSnippet(*store, "sig", "Best"));
    EXPECT_NO_THROW(Model::removeSnippet(*store, "sig"));
}

}  // namespace
}  // namespace parlo
