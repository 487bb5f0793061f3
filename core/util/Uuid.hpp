#ifndef PARLO_CORE_UTIL_UUID_HPP
#define PARLO_CORE_UTIL_UUID_HPP

#include <string>

namespace parlo {

// A new random (version 4) UUID as 36 upper-case characters, e.g.
// "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
std::string newUuidString();

}  // namespace parlo

#endif
