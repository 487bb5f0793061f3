#ifndef PARLO_CORE_UTIL_PROGRESSSINK_HPP
#define PARLO_CORE_UTIL_PROGRESSSINK_HPP

#include <functional>

namespace parlo {

// Receives progress fractions 0.0…1.0, from any thread. An empty function means nobody listens.
using ProgressSink = std::function<void(double fraction)>;

}  // namespace parlo

#endif
