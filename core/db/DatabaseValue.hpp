#ifndef PARLO_CORE_DB_DATABASEVALUE_HPP
#define PARLO_CORE_DB_DATABASEVALUE_HPP

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace parlo {

// One SQL value: an argument bound to a statement or a column read back. The alternatives are
// SQLite's storage classes.
class DatabaseValue {
  public:
    using Blob = std::vector<std::uint8_t>;

    DatabaseValue() = default;  // NULL
    DatabaseValue(std::nullopt_t) {}
    template <std::integral Integer>
    requires(!std::same_as<Integer, bool>) DatabaseValue(Integer value)
        : storage_(static_cast<std::int64_t>(value)) {}
    DatabaseValue(bool) = delete;  // say which integer is meant
    DatabaseValue(double value) : storage_(value) {}
    DatabaseValue(std::string value) : storage_(std::move(value)) {}
    DatabaseValue(std::string_view value) : storage_(std::string(value)) {}
    DatabaseValue(const char* value) : storage_(std::string(value)) {}
    DatabaseValue(Blob value) : storage_(std::move(value)) {}
    // Absent text is NULL.
    DatabaseValue(const std::optional<std::string>& value) {
        if (value) {
            storage_ = *value;
        }
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(storage_); }
    // Each read answers only for its own storage class (no conversions), except blob(), which
    // also gives the bytes of a text.
    std::optional<std::int64_t> integer() const;
    std::optional<double> real() const;
    std::optional<std::string> text() const&;
    std::optional<std::string> text() &&;  // moves the text out instead of copying it
    std::optional<Blob> blob() const;
    // The bytes of a blob or a text without copying them; valid while this value is unchanged.
    std::optional<std::span<const std::uint8_t>> bytes() const;

    const auto& storage() const { return storage_; }

    friend bool operator==(const DatabaseValue&, const DatabaseValue&) = default;

  private:
    std::variant<std::monostate, std::int64_t, double, std::string, Blob> storage_;
};

using DatabaseRow = std::vector<DatabaseValue>;

}  // namespace parlo

#endif
