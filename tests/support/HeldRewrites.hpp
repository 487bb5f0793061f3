#ifndef PARLO_TESTS_SUPPORT_HELDREWRITES_HPP
#define PARLO_TESTS_SUPPORT_HELDREWRITES_HPP

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/app/EditWindow.hpp"

namespace parlo::test {

// The edit window's rewrite and reshape functions, answering only when the test hands over an
// answer, on the thread that called them (as the language model keeps the caller waiting). They
// note each request as "<action or shape name>|<text>". Calls still waiting when this goes away
// fail.
class HeldRewrites {
  public:
    HeldRewrites() = default;
    HeldRewrites(const HeldRewrites&) = delete;
    HeldRewrites& operator=(const HeldRewrites&) = delete;
    ~HeldRewrites() {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_ == 0; });
    }

    EditWindow::Rewrite rewrite() {
        return [this](std::string_view text, RewriteAction action) {
            return hold(std::string(title(action)) + "|" + std::string(text));
        };
    }
    EditWindow::Reshape reshape() {
        return [this](std::string_view text, const OutputShape& shape) {
            return hold(shape.name + "|" + std::string(text));
        };
    }

    // Lets the oldest waiting call (or the next one) return `result`.
    void answer(std::optional<std::string> result) {
        {
            const std::lock_guard lock(mutex_);
            answers_.push_back(std::move(result));
        }
        changed_.notify_all();
    }

    std::vector<std::string> requests() const {
        const std::lock_guard lock(mutex_);
        return requests_;
    }
    std::size_t waiting() const {
        const std::lock_guard lock(mutex_);
        return waiting_;
    }

  private:
    std::optional<std::string> hold(std::string request) {
        std::unique_lock lock(mutex_);
        requests_.push_back(std::move(request));
        ++waiting_;
        changed_.wait(lock, [&] { return closed_ || !answers_.empty(); });
        std::optional<std::string> result;
        if (!answers_.empty()) {
            result = std::move(answers_.front());
            answers_.pop_front();
        }
        --waiting_;
        changed_.notify_all();
        return result;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> requests_;
    std::deque<std::optional<std::string>> answers_;
    std::size_t waiting_ = 0;
    bool closed_ = false;
};

}  // namespace parlo::test

#endif
