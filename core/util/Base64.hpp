#ifndef PARLO_CORE_UTIL_BASE64_HPP
#define PARLO_CORE_UTIL_BASE64_HPP

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace parlo {

// Standard base64 (RFC 4648, with padding).
std::string base64Encode(std::span<const std::uint8_t> bytes);
// nullopt when the text is not canonical padded base64.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

}  // namespace parlo

#endif
