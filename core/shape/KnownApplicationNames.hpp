#ifndef PARLO_CORE_SHAPE_KNOWNAPPLICATIONNAMES_HPP
#define PARLO_CORE_SHAPE_KNOWNAPPLICATIONNAMES_HPP

#include <optional>
#include <string>
#include <string_view>

namespace parlo {

// Display names for the applications of ShapeResolver's built-in table, so that a listed
// application that is not installed here is still shown under a name people know.
class KnownApplicationNames {
  public:
    // The name for an id of the built-in table (compared exactly, case included), else nullopt.
    static std::optional<std::string> name(std::string_view applicationId);
};

}  // namespace parlo

#endif
