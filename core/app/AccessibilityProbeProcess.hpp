#ifndef PARLO_CORE_APP_ACCESSIBILITYPROBEPROCESS_HPP
#define PARLO_CORE_APP_ACCESSIBILITYPROBEPROCESS_HPP

#include <filesystem>
#include <stop_token>
#include <string_view>

namespace parlo {

// Asks a fresh process whether Parlo may type into other applications: starts `executable
// --ax-probe` with nothing on its standard input, output or error, and reads its exit status. A
// permission granted while Parlo runs may only apply to processes started afterwards, so the
// running process cannot answer for itself.
class AccessibilityProbeProcess {
  public:
    static constexpr std::string_view argument = "--ax-probe";

    // True when the probe exits with status 0. False when it exits otherwise, cannot be started,
    // or `stop` is requested first (the probe is then killed).
    static bool run(const std::filesystem::path& executable, std::stop_token stop);
};

}  // namespace parlo

#endif
