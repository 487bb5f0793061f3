#ifndef PARLO_CORE_PERSONALIZATION_VCARDREADER_HPP
#define PARLO_CORE_PERSONALIZATION_VCARDREADER_HPP

#include <stdexcept>
#include <string_view>
#include <vector>

#include "core/personalization/VCardContact.hpp"

namespace parlo {

// Reads the contacts of a vCard file (versions 2.1, 3.0 and 4.0, as address books export them):
// folded lines, escapes, quoted-printable with soft line breaks, CHARSET parameters, UTF-8 or
// UTF-16 files with a byte-order mark, groups ("item1.ORG"), any line ending. Lenient where
// exports are sloppy: unknown properties and broken lines are skipped, and a card missing its
// END is still read. A card embedded in a card (vCard 2.1 AGENT) is not a contact of its own.
class VCardReader {
  public:
    class NotAVCard : public std::runtime_error {
      public:
        using std::runtime_error::runtime_error;
    };

    // Throws NotAVCard when the text holds no card at all (the wrong file was chosen).
    static std::vector<VCardContact> read(std::string_view fileContents);
};

}  // namespace parlo

#endif
