/*
 * Parses the update feed with pugixml into AppcastItem records and picks the newest one. parse
 * loads the text, requires an rss root with a channel, and hands each item element to readItem.
 * readItem drops an item that lacks required data instead of failing the whole feed. Element and
 * attribute lookups compare only the part after the last colon, so any namespace prefix matches.
 */
#include "core/update/AppcastParser.hpp"

#include <charconv>
#include <cstring>
#include <pugixml.hpp>

#include "core/update/UpdateError.hpp"

namespace parlo {
namespace {

// Strips a namespace prefix: "p:version" gives "version", and a name without a colon stays as it
// is.
std::string_view localName(const char* name) {
    const std::string_view whole(name);
    const auto colon = whole.rfind(':');
    return colon == std::string_view::npos ? whole : whole.substr(colon + 1);
}

// Returns the first element child whose local name matches, or a null node that tests false.
pugi::xml_node childNamed(const pugi::xml_node& parent, std::string_view name) {
    for (const pugi::xml_node& child : parent.children()) {
        if (child.type() == pugi::node_element && localName(child.name()) == name) {
            return child;
        }
    }
    return {};
}

// An absent attribute gives an empty string, the same as an empty one.
std::string attributeNamed(const pugi::xml_node& node, std::string_view name) {
    for (const pugi::xml_attribute& attribute : node.attributes()) {
        if (localName(attribute.name()) == name) {
            return attribute.value();
        }
    }
    return {};
}

std::string textOf(const pugi::xml_node& parent, std::string_view name) {
    const pugi::xml_node child = childNamed(parent, name);
    return child ? std::string(child.child_value()) : std::string();
}

// Accepts only a whole decimal number above zero. "123" gives 123, while "", "12x", "0", "-1" and
// a value past the uint64 range all give nullopt.
std::optional<std::uint64_t> positiveNumber(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0) {
        return std::nullopt;
    }
    return value;
}

std::optional<AppcastItem> readItem(const pugi::xml_node& item) {
    const pugi::xml_node enclosure = childNamed(item, "enclosure");
    if (!enclosure) {
        return std::nullopt;
    }
    // The element form wins; the enclosure attribute is used only when the element is absent or
    // empty.
    std::string versionText = textOf(item, "version");
    if (versionText.empty()) {
        versionText = attributeNamed(enclosure, "version");
    }
    std::string shortVersion = textOf(item, "shortVersionString");
    if (shortVersion.empty()) {
        shortVersion = attributeNamed(enclosure, "shortVersionString");
    }
    const auto version = UpdateVersion::parse(versionText);
    const auto length = positiveNumber(attributeNamed(enclosure, "length"));
    std::string url = attributeNamed(enclosure, "url");
    std::string signature = attributeNamed(enclosure, "edSignature");
    // Title, description and notes link may be empty, but these four must be present for the item
    // to be kept.
    if (!version || !length || url.empty() || signature.empty()) {
        return std::nullopt;
    }
    return AppcastItem{
        .version = *version,
        .shortVersion = std::move(shortVersion),
        .title = textOf(item, "title"),
        .description = textOf(item, "description"),
        .releaseNotesLink = textOf(item, "releaseNotesLink"),
        .archiveURL = std::move(url),
        .archiveLength = *length,
        .edSignature = std::move(signature),
    };
}

}  // namespace

std::vector<AppcastItem> AppcastParser::parse(std::string_view xml) {
    pugi::xml_document document;
    // No entity expansion beyond XML's own: pugixml never reads a DTD or anything external.
    const pugi::xml_parse_result result =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        throw UpdateError(std::string("The update feed could not be read: ") +
                          result.description() + " at byte " + std::to_string(result.offset) + ".");
    }
    const pugi::xml_node rss = document.document_element();
    // The root must be named exactly rss, with no prefix; any other root leaves the channel null
    // and leads to the error below.
    const pugi::xml_node channel =
        std::strcmp(rss.name(), "rss") == 0 ? childNamed(rss, "channel") : pugi::xml_node();
    if (!channel) {
        throw UpdateError("The update feed could not be read: it is not an RSS feed.");
    }
    std::vector<AppcastItem> items;
    // children("item") matches the exact name, unlike childNamed, so only unprefixed item elements
    // are read.
    for (const pugi::xml_node& node : channel.children("item")) {
        if (auto item = readItem(node)) {
            items.push_back(std::move(*item));
        }
    }
    return items;
}

std::optional<AppcastItem> AppcastParser::newest(const std::vector<AppcastItem>& items) {
    const AppcastItem* best = nullptr;
    for (const AppcastItem& item : items) {
        // best points into items, so only the winner is copied, at the end; an empty list gives
        // nullopt.
        if (best == nullptr || item.version > best->version) {
            best = &item;
        }
    }
    return best == nullptr ? std::nullopt : std::optional<AppcastItem>(*best);
}

}  // namespace parlo
