#ifndef PARLO_CORE_UPDATE_APPCASTPARSER_HPP
#define PARLO_CORE_UPDATE_APPCASTPARSER_HPP

#include <optional>
#include <string_view>
#include <vector>

#include "core/update/AppcastItem.hpp"

namespace parlo {

// Reads the update feed: an RSS 2.0 document whose channel holds one <item> per release.
// An item carries <title>, <description> and an <enclosure url="…" length="…" type="…"
// p:edSignature="…"/>, and in Parlo's namespace (any prefix; matched by the local name)
// <p:version>, <p:shortVersionString> and <p:releaseNotesLink>. The version and short version
// may also stand as attributes of the enclosure, as older feeds write them.
class AppcastParser {
  public:
    // The usable items in feed order; an item without a readable version, an archive URL, a
    // positive length or a signature is left out. Throws UpdateError when the text is not XML
    // or has no RSS channel.
    static std::vector<AppcastItem> parse(std::string_view xml);

    // The item with the highest version; the first of equal ones.
    static std::optional<AppcastItem> newest(const std::vector<AppcastItem>& items);
};

}  // namespace parlo

#endif
