#ifndef PARLO_CORE_UTIL_LOGGER_HPP
#define PARLO_CORE_UTIL_LOGGER_HPP

#include <string_view>

namespace parlo {

// Where the fixed English log lines go. One line per call; no levels, no categories.
class Logger {
  public:
    virtual ~Logger() = default;
    virtual void log(std::string_view line) = 0;
};

}  // namespace parlo

#endif
