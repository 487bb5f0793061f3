#ifndef PARLO_CORE_PERMISSIONS_PERMISSIONSMANAGER_HPP
#define PARLO_CORE_PERMISSIONS_PERMISSIONSMANAGER_HPP

#include <functional>

#include "core/permissions/Permission.hpp"
#include "core/permissions/PermissionChecks.hpp"
#include "core/permissions/PermissionStatuses.hpp"

namespace parlo {

// The status of each permission as last read, for a screen that shows them. Used on one thread
// (the GUI thread in the application). Reading may happen elsewhere: run checks().read() there
// and hand the result to update(). Nothing is stored between runs: every status comes from the
// desktop.
class PermissionsManager {
  public:
    // Told of each permission whose status changed, on the thread that called update().
    using Observer = std::function<void(Permission)>;

    explicit PermissionsManager(PermissionChecks checks, Observer observer = {})
        : checks_(std::move(checks)), observer_(std::move(observer)) {}

    PermissionStatus microphone() const { return statuses_.microphone; }
    PermissionStatus speechRecognition() const { return statuses_.speechRecognition; }
    PermissionStatus accessibility() const { return statuses_.accessibility; }
    const PermissionStatuses& statuses() const { return statuses_; }
    // False until the first update: the statuses are not known yet.
    bool hasRead() const { return hasRead_; }

    const PermissionChecks& checks() const { return checks_; }

    // Reads all three here and now (blocking), then update().
    void refresh();
    // Takes statuses read elsewhere. Only a status that differs is written, and the observer
    // hears of each one written, in the order microphone, speech, accessibility.
    void update(const PermissionStatuses& read);

  private:
    void write(Permission permission, PermissionStatus& current, PermissionStatus read);

    const PermissionChecks checks_;
    const Observer observer_;
    PermissionStatuses statuses_;
    bool hasRead_ = false;
};

}  // namespace parlo

#endif
