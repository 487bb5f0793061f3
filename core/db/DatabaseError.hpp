#ifndef PARLO_CORE_DB_DATABASEERROR_HPP
#define PARLO_CORE_DB_DATABASEERROR_HPP

#include <stdexcept>
#include <string>

namespace parlo {

// A failed SQLite call. what() names SQLite's result and the statement, never the bound values,
// so it can be logged without leaking what the user stored.
class DatabaseError : public std::runtime_error {
  public:
    // `code` is SQLite's extended result code.
    DatabaseError(int code, const std::string& message);

    int code() const noexcept { return code_; }
    int primaryCode() const noexcept { return code_ & 0xff; }

    // True when the error says the file's contents are unusable (not a database, corrupt, or a
    // schema that does not fit), as opposed to a passing condition such as a lock, a full disk or
    // missing permissions, where the file itself may be fine.
    bool meansDamagedFile() const noexcept;

  private:
    int code_;
};

}  // namespace parlo

#endif
