/*
 * Turns the bytes of a vCard export into contacts in three stages. First a byte-order mark is
 * removed, and UTF-16 is converted to UTF-8. The text is then split into physical lines and joined
 * into logical lines. Each logical line is parsed as a VCardProperty and fed to the state in read,
 * which tracks the open card, the depth of embedded cards and whether the line before was an empty
 * AGENT. logicalLines parses every line as it joins them, because the folding rule depends on the
 * card's VERSION. Only top-level properties of an open card reach apply, which fills the name,
 * nicknames and organization.
 */
#include "core/personalization/VCardReader.hpp"

#include <optional>
#include <string>

#include <unicode/unistr.h>

#include "core/personalization/VCardProperty.hpp"
#include "core/util/UnicodeText.hpp"

namespace parlo {
namespace {

// substr clamps to the text's length, so a prefix longer than the text compares unequal and gives
// false.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The file as UTF-8 when it announces UTF-16 with a byte-order mark (some Windows exports);
// other files are left as bytes, since each value may declare its own charset.
std::string withoutByteOrderMark(std::string_view contents) {
    if (startsWith(contents, "\xEF\xBB\xBF")) {
        return std::string(contents.substr(3));
    }
    const bool little = startsWith(contents, "\xFF\xFE");
    const bool big = startsWith(contents, "\xFE\xFF");
    if (!little && !big) {
        return std::string(contents);
    }
    std::u16string units;
    // Units start after the two-byte mark, and a final odd byte has no partner, so it is dropped.
    for (std::size_t i = 2; i + 1 < contents.size(); i += 2) {
        const auto first = static_cast<unsigned char>(contents[i]);
        const auto second = static_cast<unsigned char>(contents[i + 1]);
        // Little-endian puts the low byte first, so bytes 41 00 give 0x41 | 0x00 << 8 = 0x0041.
        // Big-endian reads 00 41 as 0x00 << 8 | 0x41 = 0x0041.
        units += static_cast<char16_t>(little ? first | second << 8 : first << 8 | second);
    }
    std::string utf8;
    // ICU joins surrogate pairs into single code points while writing UTF-8.
    icu::UnicodeString(units.data(), static_cast<std::int32_t>(units.size())).toUTF8String(utf8);
    return utf8;
}

// CR, LF and the pair CRLF each end one line, so every line ending splits alike. A text ending in
// a break yields a final empty line, and an empty text yields one empty line.
std::vector<std::string_view> physicalLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            // CRLF is skipped as one break, so no empty line appears between its two characters.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Joins folded lines. vCard 3.0 and 4.0 fold by inserting a line break before one white-space
// character, which unfolding removes; 2.1 folds at existing white space, which stays. A
// quoted-printable value ending in "=" continues on the next line whatever that line starts with.
std::vector<std::string> logicalLines(std::string_view text) {
    std::vector<std::string> lines;
    // Off until a VERSION line says 2.1, so lines before it unfold the 3.0/4.0 way.
    bool legacyFolding = false;
    bool softBreakPending = false;
    for (const std::string_view line : physicalLines(text)) {
        // The last line ended in a soft break, so this line is appended whatever it starts with,
        // even when it is empty.
        if (softBreakPending) {
            lines.back().pop_back();  // the "=" of the soft break
            lines.back() += line;
        } else if (!lines.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            // 2.1 keeps the leading white space as part of the value, while 3.0 and 4.0 drop
            // exactly one character. For example, "NOTE:a" followed by " b" gives "NOTE:ab" in 3.0
            // and "NOTE:a b" in 2.1.
            lines.back() += legacyFolding ? line : line.substr(1);
        } else {
            lines.emplace_back(line);
        }
        const std::string& current = lines.back();
        // Tested on the joined line, so a value with several soft breaks keeps absorbing lines
        // until one no longer ends in "=".
        softBreakPending = !current.empty() && current.back() == '=' &&
                           VCardProperty::declaresQuotedPrintable(current);
        // BEGIN resets the rule, so each card folds the 3.0/4.0 way until its own VERSION line is
        // seen.
        if (auto property = VCardProperty::parse(current)) {
            if (property->name == "BEGIN") {
                legacyFolding = false;
            } else if (property->name == "VERSION") {
                legacyFolding = UnicodeText::trimmed(property->value) == "2.1";
            }
        }
    }
    return lines;
}

// The value is compared trimmed and lower-cased, so "VCARD", "vCard" and " vcard " all mark a card
// boundary.
bool isCardBoundary(const VCardProperty& property, std::string_view name) {
    if (property.name != name) {
        return false;
    }
    std::string value = UnicodeText::lowercased(UnicodeText::trimmed(property.value));
    return value == "vcard";
}

// Only a card's first N and first ORG count; read resets these flags for each new card. Every
// NICKNAME appends all of its comma-separated names. From N, part 0 is the family name and part 1
// the given name, and a missing part leaves an empty string: "N:Doe" gives family "Doe" and given
// "".
void apply(const VCardProperty& property, VCardContact& contact, bool& sawName,
           bool& sawOrganization) {
    if (property.name == "N" && !sawName) {
        sawName = true;
        const auto parts = VCardProperty::split(property.decodedValue(), ';');
        contact.familyName = parts.size() > 0 ? parts[0] : "";
        contact.givenName = parts.size() > 1 ? parts[1] : "";
    } else if (property.name == "NICKNAME") {
        for (auto& nickname : VCardProperty::split(property.decodedValue(), ',')) {
            contact.nicknames.push_back(std::move(nickname));
        }
    } else if (property.name == "ORG" && !sawOrganization) {
        sawOrganization = true;
        // Only the first ";"-separated part is kept; later parts of the value are dropped.
        contact.organization = VCardProperty::split(property.decodedValue(), ';').front();
    }
}

}  // namespace

std::vector<VCardContact> VCardReader::read(std::string_view fileContents) {
    const std::string text = withoutByteOrderMark(fileContents);
    std::vector<VCardContact> contacts;
    std::optional<VCardContact> current;
    int nesting = 0;  // cards inside the current card
    bool sawName = false;
    bool sawOrganization = false;
    bool sawAnyCard = false;
    bool afterEmptyAgent = false;  // vCard 2.1 puts an embedded card right after "AGENT:"

    for (const auto& line : logicalLines(text)) {
        const auto property = VCardProperty::parse(line);
        if (!property) {
            continue;
        }
        // The AGENT flag is read before this line overwrites it, because only the line right after
        // an empty AGENT may open an embedded card.
        const bool embeddedCardMayFollow = afterEmptyAgent;
        afterEmptyAgent =
            property->name == "AGENT" && UnicodeText::trimmed(property->value).empty();
        if (isCardBoundary(*property, "BEGIN")) {
            sawAnyCard = true;
            // A BEGIN inside an open card counts as embedded when cards are already nested or when
            // it follows an empty AGENT. Its lines are then skipped until the matching END.
            if (current && (nesting > 0 || embeddedCardMayFollow)) {
                ++nesting;
                continue;
            }
            // Any other BEGIN while a card is open closes that card as it stands.
            if (current) {
                contacts.push_back(std::move(*current));  // its END is missing
            }
            current.emplace();
            sawName = sawOrganization = false;
        } else if (isCardBoundary(*property, "END")) {
            // An END for an embedded card only lowers the depth, and an END with no card open is
            // ignored.
            if (nesting > 0) {
                --nesting;
            } else if (current) {
                contacts.push_back(std::move(*current));
                current.reset();
            }
        } else if (current && nesting == 0) {
            apply(*property, *current, sawName, sawOrganization);
        }
    }
    if (current) {
        contacts.push_back(std::move(*current));  // a card cut off at the end of the file
    }
    // Only a text without any BEGIN:VCARD line throws, and that includes an empty file. A file
    // whose cards are all empty still returns them.
    if (!sawAnyCard) {
        throw NotAVCard("the file holds no vCard (no BEGIN:VCARD line)");
    }
    return contacts;
}

}  // namespace parlo
