#ifndef PARLO_CORE_SETTINGS_SETTINGSCODEC_HPP
#define PARLO_CORE_SETTINGS_SETTINGSCODEC_HPP

#include <string>
#include <string_view>

#include "core/settings/SettingsValue.hpp"

namespace parlo {

// The settings file's JSON form. Booleans, integers, numbers, strings, arrays and dictionaries are
// written as plain JSON so the file stays readable; Data is {"$data": "<base64>"}, and a
// dictionary whose only key starts with "$" is wrapped as {"$dictionary": {...}} so that it can
// never be mistaken for Data. JSON null values are skipped when reading.
class SettingsCodec {
  public:
    // Deeper than any value Parlo stores; a deeper file counts as damaged.
    static constexpr int maxDepth = 64;

    // Throws std::invalid_argument when the entry cannot be stored faithfully: text that is not
    // UTF-8, or a NaN or infinite number.
    static void validate(std::string_view key, const SettingsValue& value);
    static std::string encode(const SettingsValue::Dictionary& values);
    // Throws std::invalid_argument with the parser's reason when the text is not a JSON object.
    static SettingsValue::Dictionary decode(std::string_view text);
};

}  // namespace parlo

#endif
