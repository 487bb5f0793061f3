/*
 * Reads and edits the personalization store for the settings tab, catching every std::exception
 * the dictionary and snippet stores throw so none reaches the tab. Reads fall back to default
 * values, writes that fail are dropped, and imports turn their outcome into a message for the
 * user. Each call builds a fresh DictionaryStore or SnippetsStore over the store it is passed.
 */
#include "core/view/PersonalizationTabModel.hpp"

#include <exception>

#include "core/personalization/ContactsImporter.hpp"
#include "core/personalization/DictionaryImport.hpp"
#include "core/personalization/DictionaryStore.hpp"
#include "core/personalization/SnippetsStore.hpp"
#include "core/util/AtomicFile.hpp"
#include "core/util/ReadFile.hpp"
#include "core/util/UnicodeText.hpp"

namespace parlo {
namespace {

std::string newTerms(std::int64_t added) {
    // For 1 this gives "Imported 1 new term"; for 0 or 3 it gives "Imported 0 new terms" or
    // "Imported 3 new terms".
    return "Imported " + std::to_string(added) + " new term" + (added == 1 ? "" : "s");
}

// The number of rows the import added; a store error adds none (the import is all or nothing).
std::int64_t importTerms(PersonalizationStore& store, const std::vector<std::string>& terms) {
    try {
        return DictionaryStore(store).importTerms(terms);
    } catch (const std::exception&) {
        return 0;
    }
}

// Runs a write whose failure the tab drops: it reloads and shows what is really stored.
template <typename Write>
void dropFailure(Write write) {
    try {
        write();
    } catch (const std::exception&) {
    }
}

}  // namespace

PersonalizationTabModel::Lists PersonalizationTabModel::read(PersonalizationStore& store) {
    Lists lists;
    const DictionaryStore dictionary(store);
    // Each of the three reads has its own try, so a failure in one leaves only that field at its
    // default while the others still fill.
    try {
        lists.terms = dictionary.list();
    } catch (const std::exception&) {
    }
    try {
        lists.importedCount = dictionary.count(DictionaryStore::imported);
    } catch (const std::exception&) {
    }
    try {
        // The map is ordered by cue already.
        for (auto& [cue, body] : SnippetsStore(store).list(snippetLimit)) {
            lists.snippets.emplace_back(cue, std::move(body));
        }
    } catch (const std::exception&) {
    }
    return lists;
}

bool PersonalizationTabModel::addTerm(PersonalizationStore& store, std::string_view term) {
    // An empty term is refused with false; a non-empty one returns true even if the store write
    // failed, since that failure is swallowed.
    if (term.empty()) {
        return false;
    }
    dropFailure([&] { DictionaryStore(store).add(term, DictionaryStore::manual); });
    return true;
}

bool PersonalizationTabModel::addSnippet(PersonalizationStore& store, std::string_view cue,
                                         std::string_view body) {
    // Both cue and body must be non-empty; as with addTerm, true means only that a write was
    // attempted.
    if (cue.empty() || body.empty()) {
        return false;
    }
    dropFailure([&] { SnippetsStore(store).set(cue, body); });
    return true;
}

void PersonalizationTabModel::removeTerm(PersonalizationStore& store, std::string_view term) {
    dropFailure([&] { DictionaryStore(store).remove(term); });
}

void PersonalizationTabModel::removeSnippet(PersonalizationStore& store, std::string_view cue) {
    dropFailure([&] { SnippetsStore(store).remove(cue); });
}

void PersonalizationTabModel::removeImported(PersonalizationStore& store) {
    dropFailure([&] { DictionaryStore(store).removeAll(DictionaryStore::imported); });
}

std::string PersonalizationTabModel::importFile(PersonalizationStore& store,
                                                const std::filesystem::path& file) {
    std::string text;
    try {
        text = readWholeFile(file);
    } catch (const std::exception&) {
        return std::string(unreadableFileMessage);
    }
    // Any difference between the text and what validUtf8 returns counts as unreadable, giving the
    // same message as a failed read.
    if (UnicodeText::validUtf8(std::string_view(text)) != text) {
        return std::string(unreadableFileMessage);
    }
    // Editors on some desktops start UTF-8 files with a byte-order mark; it is no part of a term.
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    std::string_view content = text;
    if (content.starts_with(byteOrderMark)) {
        content.remove_prefix(byteOrderMark.size());
    }
    const std::vector<std::string> terms = DictionaryImport::parse(content);
    // The message reports both counts: 10 terms parsed with 4 added gives "Imported 4 new terms
    // (10 found in file)."; a store error reports 0 added.
    return fileImportMessage(importTerms(store, terms), terms.size());
}

std::string PersonalizationTabModel::importContacts(PersonalizationStore& store,
                                                    const std::filesystem::path& vCardFile) {
    std::vector<std::string> terms;
    try {
        // Any exception from the importer, whether from its constructor or from fetchTerms, yields
        // the fixed failure message instead of a count.
        terms = ContactsImporter(vCardFile).fetchTerms();
    } catch (const std::exception&) {
        return std::string(contactsFailedMessage);
    }
    return contactsImportMessage(importTerms(store, terms));
}

void PersonalizationTabModel::exportTo(PersonalizationStore& store,
                                       const std::filesystem::path& file) {
    std::vector<std::string> terms;
    try {
        // If the list cannot be read, terms stays empty and the export still runs with the empty
        // list.
        terms = DictionaryStore(store).list();
    } catch (const std::exception&) {
    }
    // Mode 0644 gives the owner read-write and everyone else read-only access; a failed write is
    // dropped without telling the user.
    dropFailure([&] { writeFileAtomically(file, DictionaryImport::exportText(terms), 0644); });
}

std::string PersonalizationTabModel::fileImportMessage(std::int64_t added, std::size_t found) {
    return newTerms(added) + " (" + std::to_string(found) + " found in file).";
}

std::string PersonalizationTabModel::contactsImportMessage(std::int64_t added) {
    return newTerms(added) + " from Contacts.";
}

std::string PersonalizationTabModel::removeImportedLabel(std::int64_t imported) {
    // With 12 imported terms the label reads "Remove all imported (12)".
    return "Remove all imported (" + std::to_string(imported) + ")";
}

}  // namespace parlo
