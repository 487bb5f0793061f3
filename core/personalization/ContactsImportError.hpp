#ifndef PARLO_CORE_PERSONALIZATION_CONTACTSIMPORTERROR_HPP
#define PARLO_CORE_PERSONALIZATION_CONTACTSIMPORTERROR_HPP

#include <string>

#include "core/util/CaseError.hpp"

namespace parlo {

enum class ContactsImportErrorKind { accessDenied, failed };

// The address book could not be read. `failed` carries the technical reason.
class ContactsImportError final : public CaseError<ContactsImportErrorKind> {
  public:
    using Kind = ContactsImportErrorKind;

    static ContactsImportError accessDenied() { return {Kind::accessDenied, "accessDenied"}; }
    static ContactsImportError failed(std::string reason) {
        return {Kind::failed, "failed", std::move(reason)};
    }

  private:
    using CaseError::CaseError;
};

}  // namespace parlo

#endif
