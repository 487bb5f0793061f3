/*
 * Reads each permission through its optional check, substituting unavailable for an empty one.
 */
#include "core/permissions/PermissionChecks.hpp"

namespace parlo {
namespace {

PermissionStatus ask(const std::function<PermissionStatus()>& check) {
    return check ? check() : PermissionStatus::unavailable;
}

}  // namespace

PermissionStatuses PermissionChecks::read() const {
    return {ask(microphone), ask(speechRecognition), ask(accessibility)};
}

}  // namespace parlo
