/*
 * Copies freshly read permission statuses into the stored ones, one permission at a time, and
 * calls the observer once for each permission whose value changed.
 */
#include "core/permissions/PermissionsManager.hpp"

namespace parlo {

void PermissionsManager::refresh() {
    update(checks_.read());
}

void PermissionsManager::update(const PermissionStatuses& read) {
    // Set even when nothing changed, and before any write, so an observer already sees hasRead()
    // as true.
    hasRead_ = true;
    write(Permission::microphone, statuses_.microphone, read.microphone);
    write(Permission::speechRecognition, statuses_.speechRecognition, read.speechRecognition);
    write(Permission::accessibility, statuses_.accessibility, read.accessibility);
}

void PermissionsManager::write(Permission permission, PermissionStatus& current,
                               PermissionStatus read) {
    if (current == read) {
        return;  // observers are not woken for an unchanged value
    }
    current = read;
    if (observer_) {
        observer_(permission);
    }
}

}  // namespace parlo
