#ifndef PARLO_TESTS_CORE_ACTIVATION_FAKEGLOBALKEYBOARD_HPP
#define PARLO_TESTS_CORE_ACTIVATION_FAKEGLOBALKEYBOARD_HPP

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "core/activation/GlobalKeyboard.hpp"

namespace parlo::test {

// A desktop keyboard without a desktop: an event thread that runs posted tasks, and key presses
// that the test makes. Grabs are only recorded. State is touched on the event thread only; the
// test reads it through call(), which runs a function there and waits for its result.
class FakeGlobalKeyboard final : public GlobalKeyboard {
  public:
    FakeGlobalKeyboard() : thread_([this] { run(); }) {}
    ~FakeGlobalKeyboard() override {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void post(Task task) override {
        {
            const std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            queue_.push_back(std::move(task));
        }
        wake_.notify_all();
    }

    GrabOutcome grabShortcut(const KeyCombination& combination, Task onPress) override {
        ++shortcutGrabs_;
        if (refuseShortcut_) {
            return GrabOutcome::taken;
        }
        shortcut_ = combination;
        onShortcut_ = std::move(onPress);
        return GrabOutcome::grabbed;
    }
    void releaseShortcut() override {
        shortcut_.reset();
        onShortcut_ = nullptr;
    }
    bool grabEscape(Task onPress) override {
        if (refuseEscape_) {
            return false;
        }
        onEscape_ = std::move(onPress);
        return true;
    }
    void releaseEscape() override { onEscape_ = nullptr; }

    // Test side, any thread. Runs `function` on the event thread and returns its result.
    template <typename Function>
    auto call(Function function) {
        std::packaged_task<decltype(function())()> task(std::move(function));
        auto result = task.get_future();
        post([&task] { task(); });
        return result.get();
    }

    // Presses the shortcut or Esc; true when the press was taken by a grab, false when it would
    // have reached the focused application.
    bool pressShortcut() {
        return call([this] { return deliver(onShortcut_); });
    }
    bool pressEscape() {
        return call([this] { return deliver(onEscape_); });
    }

    // Waits until every posted task, including tasks posted by tasks, has run.
    void waitIdle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !running_; });
    }

    std::optional<KeyCombination> grabbedShortcut() {
        return call([this] { return shortcut_; });
    }
    bool escapeGrabbed() {
        return call([this] { return static_cast<bool>(onEscape_); });
    }
    int shortcutGrabs() {
        return call([this] { return shortcutGrabs_; });
    }
    void refuse(bool shortcut, bool escape) {
        call([=, this] {
            refuseShortcut_ = shortcut;
            refuseEscape_ = escape;
            return 0;
        });
    }

  private:
    static bool deliver(const Task& handler) {
        if (!handler) {
            return false;
        }
        handler();
        return true;
    }

    void run() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;  // stopping, with every task run
            }
            Task task = std::move(queue_.front());
            queue_.pop_front();
            running_ = true;
            lock.unlock();
            task();
            lock.lock();
            running_ = false;
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Task> queue_;
    bool running_ = false;
    bool stopping_ = false;

    // Event thread only.
    std::optional<KeyCombination> shortcut_;
    Task onShortcut_;
    Task onEscape_;
    int shortcutGrabs_ = 0;
    bool refuseShortcut_ = false;
    bool refuseEscape_ = false;

    std::thread thread_;  // last: starts after everything above exists
};

}  // namespace parlo::test

#endif
