/*
 * Joins the short and build versions into one line, writing "?" for an empty part, and takes both
 * from the running program's build configuration.
 */
#include "core/update/AppVersion.hpp"

#include "core/update/BuildConfiguration.hpp"

namespace parlo {
namespace {

std::string_view orUnknown(std::string_view text) {
    return text.empty() ? std::string_view("?") : text;
}

}  // namespace

std::string AppVersion::line(std::string_view shortVersion, std::string_view buildVersion) {
    // An empty build version gives "0.4.1 (?)".
    return std::string(orUnknown(shortVersion)) + " (" + std::string(orUnknown(buildVersion)) + ")";
}

std::string AppVersion::current() {
    const BuildConfiguration build = BuildConfiguration::fromBuild();
    return line(build.shortVersion, build.buildVersion);
}

}  // namespace parlo
