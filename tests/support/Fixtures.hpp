#ifndef PARLO_TESTS_SUPPORT_FIXTURES_HPP
#define PARLO_TESTS_SUPPORT_FIXTURES_HPP

#include <filesystem>
#include <source_location>
#include <string_view>

namespace parlo::test {

// The fixture `name` of `area` in the source tree (tests/fixtures/<area>/<name>), found from this
// header's own location, so tests need no working directory or configured path.
inline std::filesystem::path fixture(std::string_view area, std::string_view name) {
    const std::filesystem::path header = std::source_location::current().file_name();
    return header.parent_path().parent_path() / "fixtures" / area / name;
}

}  // namespace parlo::test

#endif
