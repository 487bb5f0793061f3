#ifndef PARLO_CORE_VIEW_PERSONALIZATIONTABMODEL_HPP
#define PARLO_CORE_VIEW_PERSONALIZATIONTABMODEL_HPP

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/personalization/PersonalizationStore.hpp"

namespace parlo {

// What the Personalization tab shows and does, without a window: the lists it reads, the edits
// and imports it makes, and the messages it shows afterwards. Store errors never reach the user:
// a failed read shows an empty list or 0, a failed write is dropped (the tab reloads and shows
// what is really stored). Every function is safe from any thread, since the store is.
class PersonalizationTabModel {
  public:
    struct Lists {
        std::vector<std::string> terms;  // ascending, as the glossary lists them
        std::int64_t importedCount = 0;
        std::vector<std::pair<std::string, std::string>> snippets;  // (cue, body), by cue

        friend bool operator==(const Lists&, const Lists&) = default;
    };

    static Lists read(PersonalizationStore& store);

    // Each returns whether the fields were taken (and are to be emptied): false while a field is
    // empty. The text is stored as typed, spaces included.
    static bool addTerm(PersonalizationStore& store, std::string_view term);
    static bool addSnippet(PersonalizationStore& store, std::string_view cue,
                           std::string_view body);
    static void removeTerm(PersonalizationStore& store, std::string_view term);
    static void removeSnippet(PersonalizationStore& store, std::string_view cue);
    static void removeImported(PersonalizationStore& store);

    // Imports the terms of a text or CSV file and returns the message to show.
    static std::string importFile(PersonalizationStore& store, const std::filesystem::path& file);
    // Imports the names of a vCard file and returns the message to show. Blocks while reading;
    // run it off the GUI thread.
    static std::string importContacts(PersonalizationStore& store,
                                      const std::filesystem::path& vCardFile);
    // Writes the whole glossary, one term a line. A failure is dropped without a message.
    static void exportTo(PersonalizationStore& store, const std::filesystem::path& file);

    static std::string fileImportMessage(std::int64_t added, std::size_t found);
    static std::string contactsImportMessage(std::int64_t added);
    // The label of the button, shown only while `imported` is at least 1.
    static std::string removeImportedLabel(std::int64_t imported);

    static constexpr std::string_view unreadableFileMessage = "Couldn't read that file.";
    static constexpr std::string_view contactsFailedMessage = "Contacts import failed.";
    static constexpr std::string_view messageTitle = "Dictionary import";
    static constexpr std::string_view importFromFile = "From text or CSV file…";
    static constexpr std::string_view importFromContacts = "From Contacts (vCard file)…";
    static constexpr std::string_view contactsCaption =
        "To import names from your address book, export your contacts as a vCard file (.vcf) and "
        "choose it here. Each given name, family name, nickname and company becomes a term.";
    static constexpr std::string_view fileFilters =
        "Text or CSV files (*.txt *.csv *.tsv *.text);;All files (*)";
    static constexpr std::string_view vCardFilters = "vCard files (*.vcf *.vcard);;All files (*)";
    static constexpr std::string_view exportFilter = "Plain text (*.txt)";
    // Snippets shown, the same number a dictation carries.
    static constexpr std::int64_t snippetLimit = 50;
};

}  // namespace parlo

#endif
