#ifndef PARLO_CORE_APP_APPPROPERTIES_HPP
#define PARLO_CORE_APP_APPPROPERTIES_HPP

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/app/AppProperty.hpp"
#include "core/app/AppStateEdit.hpp"
#include "core/app/AppStateValues.hpp"

namespace parlo {

// The observable values of the application state behind one lock. Any thread may read and change
// them; after each change the observer hears of every property whose value changed, on the
// changing thread, with the lock released (so it may read the values again).
class AppProperties {
  public:
    using Observer = std::function<void(AppProperty)>;

    AppProperties() = default;
    AppProperties(const AppProperties&) = delete;
    AppProperties& operator=(const AppProperties&) = delete;

    AppStateValues snapshot() const {
        const std::lock_guard lock(mutex_);
        return values_;
    }

    // Runs `reader` on the values under the lock and returns its result.
    template <typename Reader>
    auto read(Reader&& reader) const {
        const std::lock_guard lock(mutex_);
        return std::forward<Reader>(reader)(values_);
    }

    // Runs `change` with an AppStateEdit under the lock, as one step that nothing can interleave
    // with, then notifies; returns the result of `change`.
    template <typename Change>
    auto modify(Change&& change) {
        std::unique_lock lock(mutex_);
        AppStateEdit edit(values_);
        if constexpr (std::is_void_v<decltype(change(edit))>) {
            std::forward<Change>(change)(edit);
            lock.unlock();
            notify(edit.changed());
        } else {
            auto result = std::forward<Change>(change)(edit);
            lock.unlock();
            notify(edit.changed());
            return result;
        }
    }

    void setObserver(Observer observer);

    std::string status() const {
        return read([](const AppStateValues& v) { return v.status; });
    }
    void setStatus(std::string_view status) {
        modify([&](AppStateEdit& edit) { edit.setStatus(status); });
    }

  private:
    void notify(const std::vector<AppProperty>& changed) const;

    mutable std::mutex mutex_;
    AppStateValues values_;

    mutable std::mutex observerMutex_;
    std::shared_ptr<const Observer> observer_;
};

}  // namespace parlo

#endif
