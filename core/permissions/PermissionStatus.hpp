#ifndef PARLO_CORE_PERMISSIONS_PERMISSIONSTATUS_HPP
#define PARLO_CORE_PERMISSIONS_PERMISSIONSTATUS_HPP

#include <string_view>

namespace parlo {

// How far Parlo may use one of the things it needs from the desktop.
enum class PermissionStatus { notDetermined, granted, denied, unavailable };

// The word a user reads beside the permission's name.
constexpr std::string_view statusWord(PermissionStatus status) {
    switch (status) {
        case PermissionStatus::notDetermined:
            return "Not requested";
        case PermissionStatus::granted:
            return "Granted";
        case PermissionStatus::denied:
            return "Denied";
        case PermissionStatus::unavailable:
            return "Unavailable";
    }
    return "Unavailable";
}

}  // namespace parlo

#endif
