#ifndef PARLO_CORE_INJECT_UTF8SCALARS_HPP
#define PARLO_CORE_INJECT_UTF8SCALARS_HPP

#include <string>
#include <string_view>

namespace parlo {

// The Unicode scalars of UTF-8 text; each malformed sequence becomes U+FFFD, so nothing that can
// be shown is lost.
std::u32string utf8Scalars(std::string_view text);

}  // namespace parlo

#endif
