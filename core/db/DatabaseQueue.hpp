#ifndef PARLO_CORE_DB_DATABASEQUEUE_HPP
#define PARLO_CORE_DB_DATABASEQUEUE_HPP

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

#include "core/db/Database.hpp"

namespace parlo {

// One connection to one database file, used by one caller at a time: callers on any thread take
// turns in the order they arrive, and each read or write runs completely before the next starts.
// A write is one transaction: it commits when the work returns and rolls back when it throws, so
// a failed write leaves nothing behind. A read sees one consistent state of the file.
//
// The work runs on the caller's thread and must not use the queue again (that would wait for
// itself; it throws std::logic_error instead).
class DatabaseQueue {
  public:
    // Opens (creating when missing, mode 0600) the database file. Throws DatabaseError.
    explicit DatabaseQueue(const std::filesystem::path& file);
    // A private database that lives as long as the queue.
    static std::unique_ptr<DatabaseQueue> inMemory();

    DatabaseQueue(const DatabaseQueue&) = delete;
    DatabaseQueue& operator=(const DatabaseQueue&) = delete;

    template <typename Work>
    std::invoke_result_t<Work&, Database&> read(Work&& work) {
        const Turn turn(*this);
        return inTransaction("BEGIN DEFERRED", work);
    }

    template <typename Work>
    std::invoke_result_t<Work&, Database&> write(Work&& work) {
        const Turn turn(*this);
        return inTransaction("BEGIN IMMEDIATE", work);
    }

  private:
    explicit DatabaseQueue(std::unique_ptr<Database> database);

    // Holds the queue for one caller; callers are served in the order they asked.
    class Turn {
      public:
        explicit Turn(DatabaseQueue& queue);
        ~Turn();
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

      private:
        DatabaseQueue& queue_;
    };

    template <typename Work>
    std::invoke_result_t<Work&, Database&> inTransaction(std::string_view begin, Work& work) {
        database_->execute(begin);
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Work&, Database&>>) {
                work(*database_);
                database_->execute("COMMIT");
            } else {
                auto result = work(*database_);
                database_->execute("COMMIT");
                return result;
            }
        } catch (...) {
            rollbackQuietly();
            throw;
        }
    }
    void rollbackQuietly() noexcept;

    std::unique_ptr<Database> database_;

    std::mutex mutex_;
    std::condition_variable turnEnded_;
    std::uint64_t nextTicket_ = 0;
    std::uint64_t servingTicket_ = 0;
    std::optional<std::thread::id> holder_;
};

}  // namespace parlo

#endif
