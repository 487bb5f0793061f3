#ifndef PARLO_CORE_UTIL_CAPTURINGLOGGER_HPP
#define PARLO_CORE_UTIL_CAPTURINGLOGGER_HPP

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/Logger.hpp"

namespace parlo {

// Keeps every line in memory so tests can check what was logged. Safe from any thread.
class CapturingLogger final : public Logger {
  public:
    void log(std::string_view line) override;

    std::vector<std::string> lines() const;
    bool contains(std::string_view line) const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace parlo

#endif
