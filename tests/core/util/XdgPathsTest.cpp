// The system configuration folders, read from XDG_CONFIG_DIRS.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/util/XdgPaths.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace parlo {
namespace {

TEST(XdgPathsConfigDirs, AreTheAbsoluteEntriesInOrderElseEtcXdg) {
    using Dirs = std::vector<std::filesystem::path>;
    struct Case {
        const char* variable;
        Dirs expected;
    };
    // Unset and empty both give /etc/xdg. Otherwise absolute entries keep their order, relative
    // and empty entries are dropped, and if none remain the default comes back.
    const Case cases[] = {
        {nullptr, {"/etc/xdg"}},
        {"", {"/etc/xdg"}},
        {"/opt/xdg", {"/opt/xdg"}},
        {"/usr/share/ubuntu/xdg:/etc/xdg", {"/usr/share/ubuntu/xdg", "/etc/xdg"}},
        {"relative/xdg::/etc/xdg:", {"/etc/xdg"}},
        {"relative/xdg", {"/etc/xdg"}},
    };
    for (const Case& c : cases) {
        // Quotes in the trace tell an empty value apart from an unset variable.
        SCOPED_TRACE(c.variable != nullptr ? std::string("\"") + c.variable + "\"" : "unset");
        // A nullptr value leaves the variable unset for this case.
        const test::ScopedEnvironment dirs("XDG_CONFIG_DIRS", c.variable);
        EXPECT_EQ(XdgPaths::configDirsFromEnvironment(), c.expected);
    }
}

}  // namespace
}  // namespace parlo
