/*
 * Reads the chosen vCard file whole, parses it into contacts, pools every contact's terms and
 * cleans them together. A read error, or a file that is not a vCard, becomes
 * ContactsImportError::failed with the original message.
 */
#include "core/personalization/ContactsImporter.hpp"

#include <system_error>

#include "core/personalization/ContactsImportError.hpp"
#include "core/personalization/DictionaryImport.hpp"
#include "core/personalization/VCardReader.hpp"
#include "core/util/ReadFile.hpp"

namespace parlo {

std::vector<std::string> ContactsImporter::fetchTerms() const {
    std::vector<VCardContact> contacts;
    // Only these two exception types are converted; any other passes through unchanged.
    try {
        contacts = VCardReader::read(readWholeFile(file_));
    } catch (const std::system_error& error) {
        throw ContactsImportError::failed(error.what());
    } catch (const VCardReader::NotAVCard& error) {
        throw ContactsImportError::failed(error.what());
    }
    // Pooling all cards before cleaning drops duplicates across cards: two contacts with family
    // name "Ng" give one term.
    std::vector<std::string> candidates;
    for (const auto& contact : contacts) {
        const auto terms = contact.terms();
        candidates.insert(candidates.end(), terms.begin(), terms.end());
    }
    return DictionaryImport::clean(candidates, DictionaryImport::maxTermLength);
}

}  // namespace parlo
