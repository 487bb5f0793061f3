/*
 * Builds the database path inside the data folder; the folder's parents get default permissions,
 * the folder itself is made owner-only, and every creation failure is ignored.
 */
#include "core/db/DatabaseLocation.hpp"

#include <system_error>

#include <sys/stat.h>

namespace parlo {

std::filesystem::path DatabaseLocation::inDataFolder(const XdgPaths& paths,
                                                     std::string_view fileName) {
    const auto folder = paths.dataFolder();
    std::error_code ignored;
    // Only the folder's parents are made here, so that the last level can be created by mkdir with
    // mode 0700.
    std::filesystem::create_directories(folder.parent_path(), ignored);
    ::mkdir(folder.c_str(), 0700);  // EEXIST is the usual answer
    return folder / fileName;
}

}  // namespace parlo
