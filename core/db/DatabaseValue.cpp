/*
 * Typed reads over the variant. Each returns its value only when the variant holds that
 * alternative and nullopt otherwise, except that blob and bytes also accept text.
 */
#include "core/db/DatabaseValue.hpp"

#include <utility>

namespace parlo {

std::optional<std::int64_t> DatabaseValue::integer() const {
    if (const auto* value = std::get_if<std::int64_t>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

std::optional<double> DatabaseValue::real() const {
    if (const auto* value = std::get_if<double>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

std::optional<std::string> DatabaseValue::text() && {
    if (auto* value = std::get_if<std::string>(&storage_)) {
        // Moving is only done on an rvalue, whose value is about to go away, so leaving its string
        // emptied is harmless.
        return std::move(*value);
    }
    return std::nullopt;
}

std::optional<std::string> DatabaseValue::text() const& {
    if (const auto* value = std::get_if<std::string>(&storage_)) {
        return *value;
    }
    return std::nullopt;
}

std::optional<DatabaseValue::Blob> DatabaseValue::blob() const {
    if (const auto* value = std::get_if<Blob>(&storage_)) {
        return *value;
    }
    if (const auto* value = std::get_if<std::string>(&storage_)) {
        // The text is copied byte for byte: "hé" in UTF-8 gives a three-byte Blob.
        return Blob(value->begin(), value->end());
    }
    return std::nullopt;
}

std::optional<std::span<const std::uint8_t>> DatabaseValue::bytes() const {
    if (const auto* value = std::get_if<Blob>(&storage_)) {
        return std::span<const std::uint8_t>(*value);
    }
    if (const auto* value = std::get_if<std::string>(&storage_)) {
        // The span points into the string's own buffer, so it dangles once this value is
        // reassigned or destroyed.
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(value->data()),
                                             value->size());
    }
    return std::nullopt;
}

}  // namespace parlo
