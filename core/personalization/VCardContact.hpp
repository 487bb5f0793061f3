#ifndef PARLO_CORE_PERSONALIZATION_VCARDCONTACT_HPP
#define PARLO_CORE_PERSONALIZATION_VCARDCONTACT_HPP

#include <string>
#include <vector>

namespace parlo {

// The parts of one address-book entry that make glossary terms. Empty when the card lacks them.
struct VCardContact {
    std::string givenName;
    std::string familyName;
    std::vector<std::string> nicknames;  // a card may list several
    std::string organization;

    // The names as separate terms, in this order: given, family, nicknames, organisation. Names
    // are never joined; empty ones are included (cleaning drops them).
    std::vector<std::string> terms() const {
        std::vector<std::string> result{givenName, familyName};
        result.insert(result.end(), nicknames.begin(), nicknames.end());
        result.push_back(organization);
        return result;
    }

    friend bool operator==(const VCardContact&, const VCardContact&) = default;
};

}  // namespace parlo

#endif
