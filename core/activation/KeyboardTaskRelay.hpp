#ifndef PARLO_CORE_ACTIVATION_KEYBOARDTASKRELAY_HPP
#define PARLO_CORE_ACTIVATION_KEYBOARDTASKRELAY_HPP

#include <memory>
#include <mutex>

#include "core/activation/GlobalKeyboard.hpp"

namespace parlo {

// Carries a notification from any thread to a task on the keyboard's event thread, and can be cut
// off. Callbacks of other components (settings observers) may run once more after they were
// removed; they hold the relay, not its owner, so a late call finds it detached and does nothing.
class KeyboardTaskRelay : public std::enable_shared_from_this<KeyboardTaskRelay> {
  public:
    KeyboardTaskRelay(GlobalKeyboard& keyboard, GlobalKeyboard::Task task)
        : keyboard_(&keyboard), task_(std::move(task)) {}

    // Any thread: runs the task on the event thread, unless detached by then.
    void fire() {
        const std::lock_guard lock(mutex_);
        if (keyboard_ != nullptr) {
            keyboard_->post([self = shared_from_this()] {
                if (self->task_) {
                    self->task_();
                }
            });
        }
    }

    // Event thread: no task runs after this returns.
    void detach() {
        const std::lock_guard lock(mutex_);
        keyboard_ = nullptr;
        task_ = nullptr;
    }

  private:
    std::mutex mutex_;
    GlobalKeyboard* keyboard_;   // guarded by mutex_; null once detached
    GlobalKeyboard::Task task_;  // read and cleared on the event thread only
};

}  // namespace parlo

#endif
