#ifndef PARLO_CORE_PARLOCORE_HPP
#define PARLO_CORE_PARLOCORE_HPP

#include <string_view>

namespace parlo::ParloCore {

// The core library's own version; the application reports its own separately.
inline constexpr std::string_view version = "0.0.1-dev";

}  // namespace parlo::ParloCore

#endif
