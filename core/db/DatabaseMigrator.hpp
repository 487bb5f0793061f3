#ifndef PARLO_CORE_DB_DATABASEMIGRATOR_HPP
#define PARLO_CORE_DB_DATABASEMIGRATOR_HPP

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/db/Database.hpp"
#include "core/db/DatabaseQueue.hpp"

namespace parlo {

// Brings a database file's schema up to date through named steps. The names of the steps that
// ran are recorded in the file itself (table parlo_migrations), so each step runs once per file,
// in registration order, each in its own write transaction together with its record: a step that
// fails leaves neither its changes nor its record behind.
class DatabaseMigrator {
  public:
    using Migration = std::function<void(Database&)>;

    // Throws std::invalid_argument when the name is already registered.
    void registerMigration(std::string name, Migration migration);

    // Throws DatabaseError when a step fails; the steps before it stay applied.
    void migrate(DatabaseQueue& queue) const;

    // The recorded names, in the order they ran.
    static std::vector<std::string> appliedMigrations(DatabaseQueue& queue);

  private:
    std::vector<std::pair<std::string, Migration>> migrations_;
};

}  // namespace parlo

#endif
