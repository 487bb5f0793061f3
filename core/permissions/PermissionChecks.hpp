#ifndef PARLO_CORE_PERMISSIONS_PERMISSIONCHECKS_HPP
#define PARLO_CORE_PERMISSIONS_PERMISSIONCHECKS_HPP

#include <functional>

#include "core/permissions/PermissionStatuses.hpp"

namespace parlo {

// How each permission's status is read from the desktop. A check may block (a sound server that
// takes its time), so the application runs them off the GUI thread; copies share what the
// functions captured, which must stay valid while a copy runs.
struct PermissionChecks {
    std::function<PermissionStatus()> microphone;
    std::function<PermissionStatus()> speechRecognition;
    std::function<PermissionStatus()> accessibility;

    // Asks all three, in that order; a missing check reads as unavailable.
    PermissionStatuses read() const;
};

}  // namespace parlo

#endif
