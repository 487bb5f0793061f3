#ifndef PARLO_CORE_PERSONALIZATION_CONTACTSIMPORTER_HPP
#define PARLO_CORE_PERSONALIZATION_CONTACTSIMPORTER_HPP

#include <filesystem>
#include <string>
#include <vector>

namespace parlo {

// Glossary terms from the user's address book, exported as a vCard file (every Linux address
// book can write one; the user chooses it, which is the access grant).
class ContactsImporter {
  public:
    explicit ContactsImporter(std::filesystem::path vCardFile) : file_(std::move(vCardFile)) {}

    // Each contact's given name, family name, nicknames and organisation as separate terms,
    // cleaned like any import. Blocks while reading; run it off the GUI thread. Throws
    // ContactsImportError::failed with the reason when the file cannot be read or holds no vCard.
    std::vector<std::string> fetchTerms() const;

  private:
    std::filesystem::path file_;
};

}  // namespace parlo

#endif
