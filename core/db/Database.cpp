/*
 * Wraps one SQLite connection, opened on a file or in memory, that runs SQL texts of one or more
 * statements. StatementCursor prepares each statement of a text in turn and binds the caller's
 * arguments to its parameters in order, carrying the count across statements. execute steps every
 * statement to its end, while fetchAll reads the rows of exactly one, and fetchOne and fetchValue
 * narrow its result. Every SQLite failure becomes a DatabaseError carrying the extended result
 * code and a message naming the statement, cut to 200 bytes.
 */
#include "core/db/Database.hpp"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sqlite3.h>

#include "core/db/DatabaseError.hpp"
#include "core/util/UniqueFd.hpp"

namespace parlo {
namespace {

// Lets every prepared statement be finalized on each path out, throws included.
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Long enough to ride out another connection's short write (a second Parlo process), short
// enough that a stuck one surfaces as an error.
constexpr int busyTimeoutMilliseconds = 5000;

// Pages kept in memory between transactions (SQLite's default is 2 MiB). History search reads
// every record each time; 8 MiB keeps tens of thousands of them cached instead of re-read.
constexpr const char* cacheSize = "PRAGMA cache_size = -8192;";

// Cuts at 200 bytes, not characters, and marks the cut with an ellipsis.
std::string statementText(std::string_view sql) {
    constexpr std::size_t shown = 200;
    std::string text(sql.substr(0, shown));
    if (sql.size() > shown) {
        text += "…";
    }
    return text;
}

// Prefers the connection's extended code and message; with no handle, as after a failed open, it
// falls back to the primary code and its generic text. An empty sql leaves out the statement part.
[[noreturn]] void fail(sqlite3* handle, int code, std::string_view sql) {
    const int extended = handle != nullptr ? sqlite3_extended_errcode(handle) : code;
    std::string message = "SQLite error " + std::to_string(extended) + ": ";
    message += handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(code);
    if (!sql.empty()) {
        message += " (in \"" + statementText(sql) + "\")";
    }
    throw DatabaseError(extended, message);
}

// SQLITE_TRANSIENT makes SQLite copy text and blobs, so the argument need not outlive the
// statement.
void bind(sqlite3* handle, sqlite3_stmt* statement, int index, const DatabaseValue& value,
          std::string_view sql) {
    struct Binder {
        sqlite3_stmt* statement;
        int index;
        int operator()(std::monostate) const { return sqlite3_bind_null(statement, index); }
        int operator()(std::int64_t v) const { return sqlite3_bind_int64(statement, index, v); }
        int operator()(double v) const { return sqlite3_bind_double(statement, index, v); }
        int operator()(const std::string& v) const {
            return sqlite3_bind_text64(statement, index, v.data(), v.size(), SQLITE_TRANSIENT,
                                       SQLITE_UTF8);
        }
        int operator()(const DatabaseValue::Blob& v) const {
            // A null pointer would bind NULL, so an empty blob is bound as a zero-length one.
            if (v.empty()) {
                return sqlite3_bind_zeroblob(statement, index, 0);
            }
            return sqlite3_bind_blob64(statement, index, v.data(), v.size(), SQLITE_TRANSIENT);
        }
    };
    const int result = std::visit(Binder{statement, index}, value.storage());
    if (result != SQLITE_OK) {
        fail(handle, result, sql);
    }
}

// Maps each column's storage class onto a DatabaseValue; NULL and any unknown class give a default
// DatabaseValue.
DatabaseValue column(sqlite3_stmt* statement, int index) {
    switch (sqlite3_column_type(statement, index)) {
        case SQLITE_INTEGER:
            return sqlite3_column_int64(statement, index);
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement, index);
        case SQLITE_TEXT: {
            // The text is fetched before its byte count so the count matches that form, and
            // building from the count keeps embedded NUL bytes.
            const auto* text = sqlite3_column_text(statement, index);
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, index));
            return std::string(reinterpret_cast<const char*>(text), size);
        }
        case SQLITE_BLOB: {
            const auto* bytes =
                static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, index));
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, index));
            // A zero-length blob yields no pointer to copy from, so an empty Blob is built
            // directly.
            return size == 0 ? DatabaseValue::Blob{} : DatabaseValue::Blob(bytes, bytes + size);
        }
        default:
            return {};
    }
}

// Walks the statements of an SQL text one at a time, handing out the arguments in order.
class StatementCursor {
  public:
    // Holds views and a reference, so the SQL text and the argument vector must outlive the
    // cursor.
    StatementCursor(sqlite3* handle, std::string_view sql,
                    const std::vector<DatabaseValue>& arguments)
        : handle_(handle), sql_(sql), rest_(sql), arguments_(arguments) {}

    // The next statement with its arguments bound, or nullptr after the last one.
    StatementPtr next() {
        while (!rest_.empty()) {
            sqlite3_stmt* raw = nullptr;
            const char* tail = nullptr;
            // Prepares only the first statement of the rest; tail then points just past it.
            const int result = sqlite3_prepare_v2(handle_, rest_.data(),
                                                  static_cast<int>(rest_.size()), &raw, &tail);
            StatementPtr statement(raw);
            if (result != SQLITE_OK) {
                // The message shows the text from the failing statement on.
                fail(handle_, result, rest_);
            }
            // This statement's text alone, used in bind and step error messages.
            const std::string_view current =
                rest_.substr(0, static_cast<std::size_t>(tail - rest_.data()));
            rest_.remove_prefix(current.size());
            if (!statement) {
                continue;  // only white space or a comment
            }
            const int parameters = sqlite3_bind_parameter_count(statement.get());
            // Parameters count from 1, and each takes the next argument: "INSERT INTO t VALUES (?,
            // ?); DELETE FROM t WHERE id = ?" with three arguments binds two to the first
            // statement and one to the second.
            for (int index = 1; index <= parameters; ++index) {
                // Too few arguments throws before this statement runs, though earlier statements
                // of the same text have already run.
                if (nextArgument_ == arguments_.size()) {
                    throw DatabaseError(SQLITE_RANGE, "SQLite statement needs more than " +
                                                          std::to_string(arguments_.size()) +
                                                          " arguments (in \"" +
                                                          statementText(sql_) + "\")");
                }
                bind(handle_, statement.get(), index, arguments_[nextArgument_++], current);
            }
            // A lone statement is checked before it runs, so a caller's mistake changes nothing.
            if (nextArgument_ < arguments_.size() && onlyBlankRemains()) {
                throw tooManyArguments();
            }
            current_ = current;
            return statement;
        }
        // Reached after the last statement has run, so earlier statements have taken effect when
        // this throws.
        if (nextArgument_ != arguments_.size()) {
            throw tooManyArguments();
        }
        return nullptr;
    }

    // Steps once; true while a row is ready.
    bool step(sqlite3_stmt* statement) const {
        const int result = sqlite3_step(statement);
        if (result == SQLITE_ROW) {
            return true;
        }
        // Any result but a row or completion fails with the current statement's text.
        if (result != SQLITE_DONE) {
            fail(handle_, result, current_);
        }
        return false;
    }

  private:
    // True when the rest holds no statement. A rest that cannot be prepared yet (it may name a
    // table that an earlier statement creates) counts as a statement.
    bool onlyBlankRemains() const {
        sqlite3_stmt* raw = nullptr;
        // Prepares the rest only to see whether it holds a statement; the result is finalized at
        // once.
        const int result = sqlite3_prepare_v2(handle_, rest_.data(), static_cast<int>(rest_.size()),
                                              &raw, nullptr);
        const StatementPtr statement(raw);
        return result == SQLITE_OK && !statement;
    }

    DatabaseError tooManyArguments() const {
        return DatabaseError(SQLITE_RANGE, "SQLite statement takes " +
                                               std::to_string(nextArgument_) + " of " +
                                               std::to_string(arguments_.size()) +
                                               " arguments (in \"" + statementText(sql_) + "\")");
    }

    sqlite3* handle_;
    std::string_view sql_;
    std::string_view rest_;
    // Empty until next() hands out the first statement.
    std::string_view current_;
    const std::vector<DatabaseValue>& arguments_;
    // Arguments bound so far, across every statement of the text.
    std::size_t nextArgument_ = 0;
};

}  // namespace

void Database::Closer::operator()(sqlite3* handle) const {
    // sqlite3_close_v2 defers the real close until any statements still open are finalized.
    sqlite3_close_v2(handle);
}

Database::Database(const std::filesystem::path& file) {
    // SQLite would create a missing file with 0644; creating it first decides its mode. Journal
    // and WAL files then take the database file's mode.
    const UniqueFd created(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!created) {
        throw DatabaseError(SQLITE_CANTOPEN,
                            "cannot open database " + file.string() + ": " + std::strerror(errno));
    }
    sqlite3* raw = nullptr;
    // No SQLITE_OPEN_CREATE is needed since the file now exists; FULLMUTEX serializes use of the
    // connection across threads.
    const int result =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // Owned before the check, since a failed open can still hand back a handle that must be
    // closed.
    handle_.reset(raw);
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, busyTimeoutMilliseconds);
    // The pragma reads the file's header, so a file that is no database fails here, at open.
    if (result != SQLITE_OK ||
        sqlite3_exec(raw, cacheSize, nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Takes the extended code when a handle exists, else the open's own result.
        const int code = raw != nullptr ? sqlite3_extended_errcode(raw) : result;
        throw DatabaseError(
            code, "SQLite error " + std::to_string(code) + ": " +
                      (raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(code)) + " (opening " +
                      file.string() + ")");
    }
}

Database::Database(InMemory) {
    sqlite3* raw = nullptr;
    // Each in-memory connection gets a private, empty database of its own.
    const int result = sqlite3_open_v2(
        ":memory:", &raw,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_MEMORY,
        nullptr);
    handle_.reset(raw);
    if (result != SQLITE_OK) {
        fail(raw, result, "");
    }
    sqlite3_extended_result_codes(raw, 1);
}

std::unique_ptr<Database> Database::inMemory() {
    return std::unique_ptr<Database>(new Database(InMemory{}));
}

Database::~Database() = default;

// Steps each statement until it is done, discarding any rows it yields.
void Database::execute(std::string_view sql, const std::vector<DatabaseValue>& arguments) {
    StatementCursor cursor(handle_.get(), sql, arguments);
    while (const auto statement = cursor.next()) {
        while (cursor.step(statement.get())) {
        }
    }
}

std::vector<DatabaseRow> Database::fetchAll(std::string_view sql,
                                            const std::vector<DatabaseValue>& arguments) {
    StatementCursor cursor(handle_.get(), sql, arguments);
    // A text with no statement at all, such as only a comment, throws.
    const auto statement = cursor.next();
    if (!statement) {
        throw DatabaseError(SQLITE_MISUSE, "no SQL statement to fetch from");
    }
    std::vector<DatabaseRow> rows;
    // Read once, before stepping; every row gets one value per column.
    const int columns = sqlite3_column_count(statement.get());
    while (cursor.step(statement.get())) {
        DatabaseRow& row = rows.emplace_back();
        row.reserve(static_cast<std::size_t>(columns));
        for (int index = 0; index < columns; ++index) {
            row.push_back(column(statement.get(), index));
        }
    }
    // A second statement is prepared and bound here but not run, and it throws; the first has
    // already run by then.
    if (cursor.next()) {
        throw DatabaseError(SQLITE_MISUSE,
                            "fetch takes one SQL statement (in \"" + statementText(sql) + "\")");
    }
    return rows;
}

std::optional<DatabaseRow> Database::fetchOne(std::string_view sql,
                                              const std::vector<DatabaseValue>& arguments) {
    // Reads every row and keeps the first.
    auto rows = fetchAll(sql, arguments);
    if (rows.empty()) {
        return std::nullopt;
    }
    return std::move(rows.front());
}

std::optional<DatabaseValue> Database::fetchValue(std::string_view sql,
                                                  const std::vector<DatabaseValue>& arguments) {
    auto row = fetchOne(sql, arguments);
    // No row, or a row with no columns, gives nullopt; a SQL NULL still returns a value, so an
    // absent row stays distinct from NULL.
    if (!row || row->empty()) {
        return std::nullopt;
    }
    return std::move(row->front());
}

bool Database::isInTransaction() const {
    // SQLite leaves autocommit mode while an explicit transaction is open.
    return sqlite3_get_autocommit(handle_.get()) == 0;
}

}  // namespace parlo
