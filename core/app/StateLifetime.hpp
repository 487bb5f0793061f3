#ifndef PARLO_CORE_APP_STATELIFETIME_HPP
#define PARLO_CORE_APP_STATELIFETIME_HPP

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>

namespace parlo {

// Lets callbacks that the state hands to the application (the rewrite popup's buttons, the edit
// window's rewrite functions) reach the state only while it exists: once end() has returned, they
// do nothing. end() waits for the callbacks already running.
class StateLifetime {
    struct Shared {
        std::shared_mutex mutex;
        bool alive = true;
    };

  public:
    class Handle {
      public:
        // Runs `step` and returns true while the state lives; false, without running it, after.
        template <typename Step>
        bool run(Step&& step) const {
            const std::shared_lock lock(shared_->mutex);
            if (!shared_->alive) {
                return false;
            }
            std::forward<Step>(step)();
            return true;
        }

      private:
        friend class StateLifetime;
        explicit Handle(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
        std::shared_ptr<Shared> shared_;
    };

    Handle handle() const { return Handle(shared_); }

    void end() {
        const std::unique_lock lock(shared_->mutex);
        shared_->alive = false;
    }

  private:
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace parlo

#endif
