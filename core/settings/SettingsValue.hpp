#ifndef PARLO_CORE_SETTINGS_SETTINGSVALUE_HPP
#define PARLO_CORE_SETTINGS_SETTINGSVALUE_HPP

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace parlo {

// One stored setting. The type is part of the value: an Int 10 and a String "10" are different
// values, and reads of one type never convert the other.
class SettingsValue {
  public:
    using Data = std::vector<std::uint8_t>;
    using Array = std::vector<SettingsValue>;
    using Dictionary = std::map<std::string, SettingsValue, std::less<>>;
    using Storage = std::variant<bool, std::int64_t, double, std::string, Data, Array, Dictionary>;

    SettingsValue(bool value) : storage_(value) {}
    template <std::integral Integer>
    requires(!std::same_as<Integer, bool>) SettingsValue(Integer value)
        : storage_(static_cast<std::int64_t>(value)) {}
    SettingsValue(double value) : storage_(value) {}
    SettingsValue(std::string value) : storage_(std::move(value)) {}
    SettingsValue(std::string_view value) : storage_(std::string(value)) {}
    SettingsValue(const char* value) : storage_(std::string(value)) {}
    SettingsValue(Data value) : storage_(std::move(value)) {}
    SettingsValue(Array value) : storage_(std::move(value)) {}
    SettingsValue(Dictionary value) : storage_(std::move(value)) {}

    template <typename T>
    bool is() const {
        return std::holds_alternative<T>(storage_);
    }
    // The value when it holds a T, else nullptr.
    template <typename T>
    const T* get() const {
        return std::get_if<T>(&storage_);
    }
    const Storage& storage() const { return storage_; }

    friend bool operator==(const SettingsValue&, const SettingsValue&) = default;

  private:
    Storage storage_;
};

}  // namespace parlo

#endif
