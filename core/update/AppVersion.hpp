#ifndef PARLO_CORE_UPDATE_APPVERSION_HPP
#define PARLO_CORE_UPDATE_APPVERSION_HPP

#include <string>
#include <string_view>

namespace parlo {

// The version line the About tab and `parlo --version` show: the short version, then the build
// version in parentheses, "0.4.1 (57)". A missing (empty) part is written "?".
class AppVersion {
  public:
    static std::string line(std::string_view shortVersion, std::string_view buildVersion);
    // This program's line, from its build configuration.
    static std::string current();
};

}  // namespace parlo

#endif
