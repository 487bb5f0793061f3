#include "core/db/DatabaseError.hpp"

#include <sqlite3.h>

namespace parlo {

DatabaseError::DatabaseError(int code, const std::string& message)
    : std::runtime_error(message), code_(code) {}

bool DatabaseError::meansDamagedFile() const noexcept {
    switch (primaryCode()) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_SCHEMA:
        case SQLITE_MISMATCH:
        case SQLITE_CONSTRAINT:
        case SQLITE_ERROR:  // e.g. a table that a migration expects is missing or already there
            return true;
        default:
            return false;
    }
}

}  // namespace parlo
