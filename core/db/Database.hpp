#ifndef PARLO_CORE_DB_DATABASE_HPP
#define PARLO_CORE_DB_DATABASE_HPP

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/db/DatabaseValue.hpp"

struct sqlite3;

namespace parlo {

// One SQLite connection. SQL text and values never mix: every value reaches SQLite as a bound
// positional argument (`?`), so no stored or typed text can change what a statement does.
// Not thread-safe on its own; DatabaseQueue serialises the use of one connection.
// Every failure throws DatabaseError.
class Database {
  public:
    // Opens the file, creating it (owner read/write only: it holds the user's own data) when it
    // is missing.
    explicit Database(const std::filesystem::path& file);
    // A private database that lives as long as the connection.
    static std::unique_ptr<Database> inMemory();

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Runs one or more statements. The arguments are consumed in order by the statements'
    // parameters; too few or too many is an error.
    void execute(std::string_view sql, const std::vector<DatabaseValue>& arguments = {});
    // The rows of exactly one statement.
    std::vector<DatabaseRow> fetchAll(std::string_view sql,
                                      const std::vector<DatabaseValue>& arguments = {});
    std::optional<DatabaseRow> fetchOne(std::string_view sql,
                                        const std::vector<DatabaseValue>& arguments = {});
    // The first column of the first row; nullopt when there is no row.
    std::optional<DatabaseValue> fetchValue(std::string_view sql,
                                            const std::vector<DatabaseValue>& arguments = {});

    bool isInTransaction() const;

  private:
    struct Closer {
        void operator()(sqlite3* handle) const;
    };
    struct InMemory {};
    explicit Database(InMemory);

    std::unique_ptr<sqlite3, Closer> handle_;
};

}  // namespace parlo

#endif
