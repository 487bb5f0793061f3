/*
 * Converts settings dictionaries to and from indented JSON. Byte data, and dictionaries whose
 * single key starts with "$", are wrapped in a one-key object under a reserved tag so that
 * decoding can tell them from ordinary dictionaries. Decoding reverses this and drops values with
 * no settings form. It also refuses input nested deeper than maxDepth before handing it to the
 * parser. validate runs the encoding path on a single key and value, so bad numbers or bad UTF-8
 * are reported when a value is set rather than when the file is written.
 */
#include "core/settings/SettingsCodec.hpp"

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "core/util/Base64.hpp"

namespace parlo {
namespace {

using nlohmann::json;

// Reserved keys. An object holding exactly one of them, with a value of the right JSON type,
// decodes as bytes or as a wrapped dictionary.
constexpr std::string_view dataTag = "$data";
constexpr std::string_view dictionaryTag = "$dictionary";

json toJson(const SettingsValue& value);

json dictionaryToJson(const SettingsValue::Dictionary& dictionary) {
    json object = json::object();
    for (const auto& [key, item] : dictionary) {
        object[key] = toJson(item);
    }
    // Without the wrapper, a user dictionary whose only key is "$data" with a string value would
    // decode back as bytes. Wrapped under "$dictionary", it decodes as that same dictionary. Only
    // single-key dictionaries need this, since a tag object always has exactly one key.
    const bool looksTagged = dictionary.size() == 1 && dictionary.begin()->first.starts_with('$');
    if (looksTagged) {
        return json{{std::string(dictionaryTag), std::move(object)}};
    }
    return object;
}

json toJson(const SettingsValue& value) {
    return std::visit(
        [](const auto& item) -> json {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, SettingsValue::Data>) {
                // JSON has no byte type, so bytes are written as base64 text under the data tag.
                return json{{std::string(dataTag), base64Encode(item)}};
            } else if constexpr (std::is_same_v<T, SettingsValue::Array>) {
                json array = json::array();
                for (const auto& element : item) {
                    array.push_back(toJson(element));
                }
                return array;
            } else if constexpr (std::is_same_v<T, SettingsValue::Dictionary>) {
                return dictionaryToJson(item);
            } else if constexpr (std::is_same_v<T, double>) {
                // NaN and infinity have no JSON form, so they are refused while encoding.
                if (!std::isfinite(item)) {
                    throw std::invalid_argument("a settings number must be finite");
                }
                return json(item);
            } else {
                // bool, integer and string go straight into JSON. A string that is not UTF-8 fails
                // only later, when the JSON is dumped.
                return json(item);
            }
        },
        value.storage());
}

std::optional<SettingsValue> fromJson(const json& node);

SettingsValue::Dictionary dictionaryFromJson(const json& object) {
    SettingsValue::Dictionary dictionary;
    // Values with no settings form, such as JSON null, are dropped along with their key.
    for (const auto& [key, item] : object.items()) {
        if (auto value = fromJson(item)) {
            dictionary.emplace(key, std::move(*value));
        }
    }
    return dictionary;
}

std::optional<SettingsValue> taggedFromJson(const json& object) {
    // A tag counts only in a one-key object. A tag key whose value has the wrong type, or base64
    // that does not decode, returns nullopt, and fromJson then reads the object as an ordinary
    // dictionary.
    if (object.size() != 1) {
        return std::nullopt;
    }
    const auto first = object.begin();
    const std::string& key = first.key();
    const json& item = first.value();
    if (key == dataTag && item.is_string()) {
        if (auto bytes = base64Decode(item.get_ref<const std::string&>())) {
            return SettingsValue(std::move(*bytes));
        }
    } else if (key == dictionaryTag && item.is_object()) {
        return SettingsValue(dictionaryFromJson(item));
    }
    return std::nullopt;
}

std::optional<SettingsValue> fromJson(const json& node) {
    switch (node.type()) {
        case json::value_t::boolean:
            return SettingsValue(node.get<bool>());
        case json::value_t::number_integer:
            return SettingsValue(node.get<std::int64_t>());
        // Numbers above INT64_MAX fit only as a double, with that type's rounding: 2^63 stays
        // exact, but larger values may round to a neighbouring double.
        case json::value_t::number_unsigned: {
            const auto number = node.get<std::uint64_t>();
            if (number <= static_cast<std::uint64_t>(INT64_MAX)) {
                return SettingsValue(static_cast<std::int64_t>(number));
            }
            return SettingsValue(static_cast<double>(number));
        }
        case json::value_t::number_float:
            return SettingsValue(node.get<double>());
        case json::value_t::string:
            return SettingsValue(node.get<std::string>());
        case json::value_t::array: {
            SettingsValue::Array array;
            for (const auto& element : node) {
                if (auto value = fromJson(element)) {
                    array.push_back(std::move(*value));
                }
            }
            return SettingsValue(std::move(array));
        }
        case json::value_t::object:
            if (auto tagged = taggedFromJson(node)) {
                return tagged;
            }
            return SettingsValue(dictionaryFromJson(node));
        default:
            // null and discarded values have no settings form, and every caller drops them.
            return std::nullopt;
    }
}

}  // namespace

// The throwaway object is dumped only so that nlohmann::json checks the key and strings for UTF-8;
// its type_error becomes invalid_argument. A non-finite number throws invalid_argument from toJson
// directly.
void SettingsCodec::validate(std::string_view key, const SettingsValue& value) {
    try {
        json object = json::object();
        object[std::string(key)] = toJson(value);
        static_cast<void>(object.dump());
    } catch (const json::type_error&) {
        throw std::invalid_argument("a settings key or text must be valid UTF-8");
    }
}

std::string SettingsCodec::encode(const SettingsValue::Dictionary& values) {
    json object = json::object();
    for (const auto& [key, value] : values) {
        object[key] = toJson(value);
    }
    // Indented by two spaces, with a final newline. Keys come out sorted, as nlohmann::json's
    // default object keeps them.
    return object.dump(2) + "\n";
}

SettingsValue::Dictionary SettingsCodec::decode(std::string_view text) {
    // Reading a value nests a call per level: a file nested without end must not end the
    // process, so depth is counted before anything is built.
    int depth = 0;
    // The scan ignores everything inside strings and honours backslash escapes, so brackets in
    // text do not count. Opening maxDepth + 1 brackets before closing them throws before any
    // parsing begins.
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth) {
                throw std::invalid_argument("values nested more than " + std::to_string(maxDepth) +
                                            " levels deep");
            }
        } else if (c == '}' || c == ']') {
            // Closing brackets only lower the count; unbalanced text is left for the parser to
            // reject.
            --depth;
        }
    }
    json document;
    try {
        // Every library exception, syntax or range, is rethrown as invalid_argument carrying the
        // library's message.
        document = json::parse(text);
    } catch (const json::exception& error) {
        // Not only syntax: a number too large for a double is out_of_range.
        throw std::invalid_argument(error.what());
    }
    // A top-level array or scalar is refused, because the settings are a keyed dictionary.
    if (!document.is_object()) {
        throw std::invalid_argument("the settings file does not hold a JSON object");
    }
    // Tags are not applied at the top level, which matches encode: a file whose only key is
    // "$data" reads as an ordinary dictionary.
    return dictionaryFromJson(document);
}

}  // namespace parlo
