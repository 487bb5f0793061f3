#ifndef PARLO_CORE_UPDATE_UPDATEVERSION_HPP
#define PARLO_CORE_UPDATE_UPDATEVERSION_HPP

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parlo {

// A version as the update feed and the build write it: dot-separated whole numbers, optionally
// followed by a suffix ("1.10", "2.0.1", "1.3-beta2", "1.3b2").
// Ordering: the numbers compare one by one as numbers (1.10 > 1.9), a missing trailing number
// counts as 0 (1.2 == 1.2.0). With equal numbers a version without suffix is newer than one
// with a suffix (1.3-beta < 1.3, a pre-release comes first); two suffixes compare byte by byte.
class UpdateVersion {
  public:
    // nullopt unless the text (surrounding white space ignored) starts with a digit, its numbers
    // fit in 18 digits each and no dot is left dangling before the suffix or the end.
    static std::optional<UpdateVersion> parse(std::string_view text);

    const std::string& text() const { return text_; }

    std::strong_ordering operator<=>(const UpdateVersion& other) const;
    bool operator==(const UpdateVersion& other) const { return (*this <=> other) == 0; }

  private:
    UpdateVersion(std::string text, std::vector<std::uint64_t> numbers, std::string suffix);

    std::string text_;
    std::vector<std::uint64_t> numbers_;
    std::string suffix_;
};

}  // namespace parlo

#endif
