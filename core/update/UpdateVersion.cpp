/*
 * Turns version text into a list of numbers plus whatever follows them as a suffix, and orders two
 * versions. The numbers compare first, with missing ones counted as 0. With equal numbers, no
 * suffix ranks above any suffix, and two suffixes compare as strings.
 */
#include "core/update/UpdateVersion.hpp"

#include <algorithm>
#include <cctype>

namespace parlo {
namespace {

// An 18-digit number is at most 999,999,999,999,999,999, which is below 2^63, so a longer run of
// digits is refused rather than stored.
constexpr std::size_t maximumDigits = 18;  // stays below 2^63

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

UpdateVersion::UpdateVersion(std::string text, std::vector<std::uint64_t> numbers,
                             std::string suffix)
    : text_(std::move(text)), numbers_(std::move(numbers)), suffix_(std::move(suffix)) {}

std::optional<UpdateVersion> UpdateVersion::parse(std::string_view text) {
    text = trimmed(text);
    std::vector<std::uint64_t> numbers;
    std::size_t i = 0;
    // Each pass reads one run of digits and the dot after it; for "1.3-beta2" it reads 1, then 3,
    // and stops at '-' with i at the start of the suffix.
    while (i < text.size() && isDigit(text[i])) {
        std::uint64_t number = 0;
        const std::size_t start = i;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            number = number * 10 + static_cast<std::uint64_t>(text[i] - '0');
        }
        // The length is checked after the loop, so a run long enough to wrap `number` is thrown
        // away here.
        if (i - start > maximumDigits) {
            return std::nullopt;
        }
        numbers.push_back(number);
        if (i < text.size() && text[i] == '.') {
            ++i;
            if (i == text.size() || !isDigit(text[i])) {
                return std::nullopt;  // "1." or "1.beta"
            }
        } else {
            break;
        }
    }
    if (numbers.empty()) {
        return std::nullopt;
    }
    // The stored text is the trimmed input, so "1.2" and "1.2.0" compare equal yet each keeps its
    // own text().
    return UpdateVersion(std::string(text), std::move(numbers), std::string(text.substr(i)));
}

std::strong_ordering UpdateVersion::operator<=>(const UpdateVersion& other) const {
    const std::size_t length = std::max(numbers_.size(), other.numbers_.size());
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint64_t mine = i < numbers_.size() ? numbers_[i] : 0;
        const std::uint64_t theirs = i < other.numbers_.size() ? other.numbers_[i] : 0;
        if (mine != theirs) {
            return mine <=> theirs;
        }
    }
    if (suffix_.empty() != other.suffix_.empty()) {
        return suffix_.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    const int order = suffix_.compare(other.suffix_);
    return order <=> 0;
}

}  // namespace parlo
