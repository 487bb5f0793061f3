#ifndef PARLO_CORE_UPDATE_APPCASTITEM_HPP
#define PARLO_CORE_UPDATE_APPCASTITEM_HPP

#include <cstdint>
#include <string>

#include "core/update/UpdateVersion.hpp"

namespace parlo {

// One release of the update feed: its versions, notes and the signed archive.
struct AppcastItem {
    UpdateVersion version;     // the build version, which decides what is newer
    std::string shortVersion;  // shown to the user; empty when the feed has none
    std::string title;
    std::string description;       // release notes as the feed has them (text or HTML)
    std::string releaseNotesLink;  // empty when the feed has none
    std::string archiveURL;
    std::uint64_t archiveLength = 0;
    std::string edSignature;  // base64 of the Ed25519 signature of the archive's bytes
};

}  // namespace parlo

#endif
