#ifndef PARLO_CORE_APP_PERMISSIONPROBES_HPP
#define PARLO_CORE_APP_PERMISSIONPROBES_HPP

#include <filesystem>
#include <functional>
#include <stop_token>

namespace parlo {

// The questions the state asks of the desktop. Each may block briefly and is called from the
// state's own threads.
struct PermissionProbes {
    // May this process type into other applications?
    std::function<bool()> accessibilityTrusted;
    // May this process watch the global shortcut?
    std::function<bool()> inputMonitoringGranted;
    // Does a microphone answer?
    std::function<bool()> microphoneAuthorized;
    // The accessibility question asked of a fresh process of `executable` (a running process may
    // keep the answer it started with). A stop request ends the wait with false.
    std::function<bool(const std::filesystem::path& executable, std::stop_token stop)>
        freshProcessTrusted;
};

}  // namespace parlo

#endif
