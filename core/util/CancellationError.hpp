#ifndef PARLO_CORE_UTIL_CANCELLATIONERROR_HPP
#define PARLO_CORE_UTIL_CANCELLATIONERROR_HPP

#include <stdexcept>

namespace parlo {

// Thrown by blocking work that stopped because its caller asked it to.
class CancellationError : public std::runtime_error {
  public:
    CancellationError() : std::runtime_error("CancellationError") {}
};

}  // namespace parlo

#endif
