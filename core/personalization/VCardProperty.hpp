#ifndef PARLO_CORE_PERSONALIZATION_VCARDPROPERTY_HPP
#define PARLO_CORE_PERSONALIZATION_VCARDPROPERTY_HPP

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parlo {

// One unfolded content line of a vCard (2.1, 3.0 or 4.0), e.g.
// `item1.N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;Hans;;;`.
struct VCardProperty {
    std::string name;      // upper case, without its group ("item1.")
    std::string encoding;  // upper case: "QUOTED-PRINTABLE", "BASE64", "B", or empty
    std::string charset;   // as written, or empty
    std::string value;     // as written, still encoded and escaped

    // nullopt for a line without a name and a colon.
    static std::optional<VCardProperty> parse(std::string_view line);
    // True when the head of `line` declares quoted-printable, whose soft line breaks (a final
    // "=") join the next line.
    static bool declaresQuotedPrintable(std::string_view line);

    // The value as UTF-8 text: transfer encoding undone, then the declared charset (or, for
    // bytes that are not UTF-8 and name no charset, Windows-1252, which old exports use).
    // Escapes are still in place.
    std::string decodedValue() const;

    // The value's parts between unescaped `separator`s, each with its escapes resolved (\\ \, \;
    // \n \N); an unknown escape keeps its backslash.
    static std::vector<std::string> split(std::string_view text, char separator);
};

}  // namespace parlo

#endif
