#ifndef PARLO_CORE_HISTORY_HISTORYKEY_HPP
#define PARLO_CORE_HISTORY_HISTORYKEY_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace parlo {

// The 256-bit AES key that seals the history texts. Its bytes are wiped from memory when a copy
// goes away, and it has no way to be printed.
class HistoryKey {
  public:
    static constexpr std::size_t size = 32;

    // From the system's cryptographic random source. Throws std::runtime_error if that fails.
    static HistoryKey random();
    // nullopt unless there are exactly 32 bytes.
    static std::optional<HistoryKey> fromBytes(std::span<const std::uint8_t> bytes);

    HistoryKey(const HistoryKey&) = default;
    HistoryKey& operator=(const HistoryKey&) = default;
    ~HistoryKey();

    std::span<const std::uint8_t, size> bytes() const { return bytes_; }

    friend bool operator==(const HistoryKey&, const HistoryKey&) = default;

  private:
    HistoryKey() = default;

    std::array<std::uint8_t, size> bytes_{};
};

}  // namespace parlo

#endif
