/*
 * Holds one snapshot of the three permission statuses. Permission values map onto its fields by
 * name, and snapshots compare field by field.
 */
#ifndef PARLO_CORE_PERMISSIONS_PERMISSIONSTATUSES_HPP
#define PARLO_CORE_PERMISSIONS_PERMISSIONSTATUSES_HPP

#include "core/permissions/Permission.hpp"
#include "core/permissions/PermissionStatus.hpp"

namespace parlo {

// The status of each permission, as read at one moment.
struct PermissionStatuses {
    // A default-constructed snapshot says nothing has been requested yet.
    PermissionStatus microphone = PermissionStatus::notDetermined;
    PermissionStatus speechRecognition = PermissionStatus::notDetermined;
    PermissionStatus accessibility = PermissionStatus::notDetermined;

    PermissionStatus of(Permission permission) const {
        switch (permission) {
            case Permission::microphone:
                return microphone;
            case Permission::speechRecognition:
                return speechRecognition;
            case Permission::accessibility:
                return accessibility;
        }
        // Reached only for a Permission value outside the three enumerators, such as one cast from
        // an integer.
        return PermissionStatus::unavailable;
    }

    friend bool operator==(const PermissionStatuses&, const PermissionStatuses&) = default;
};

}  // namespace parlo

#endif
