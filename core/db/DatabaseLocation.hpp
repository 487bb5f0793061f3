#ifndef PARLO_CORE_DB_DATABASELOCATION_HPP
#define PARLO_CORE_DB_DATABASELOCATION_HPP

#include <filesystem>
#include <string_view>

#include "core/util/XdgPaths.hpp"

namespace parlo {

// Where Parlo's database files live: directly in its data folder.
class DatabaseLocation {
  public:
    // <data folder>/<fileName>. Creates the data folder (owner-only, like every folder Parlo
    // makes for its own files) when it is missing; a failure there is left for the open that
    // follows to report with its own error.
    static std::filesystem::path inDataFolder(const XdgPaths& paths, std::string_view fileName);
};

}  // namespace parlo

#endif
