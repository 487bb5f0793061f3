/*
 * Stands in for the edit window: every present() call is kept in order together with its rewrite
 * and reshape functions, so a test can later call them as the window would.
 */
#ifndef PARLO_TESTS_SUPPORT_EDITWINDOWSPY_HPP
#define PARLO_TESTS_SUPPORT_EDITWINDOWSPY_HPP

#include <mutex>
#include <string>
#include <vector>

#include "core/app/EditWindow.hpp"

namespace parlo::test {

// Keeps every presentation, with the rewrite functions it was given.
class EditWindowSpy final : public EditWindow {
  public:
    struct Presentation {
        std::string text;
        std::vector<OutputShape> shapes;
        bool aiAvailable = false;
        Rewrite rewrite;
        Reshape reshape;
    };

    void present(std::string_view text, const std::vector<OutputShape>& shapes, bool aiAvailable,
                 Rewrite rewrite, Reshape reshape) override {
        const std::lock_guard lock(mutex_);
        // The text view is copied into a string because the caller's buffer may be gone by the
        // time the test reads it.
        presentations_.push_back(Presentation{std::string(text), shapes, aiAvailable,
                                              std::move(rewrite), std::move(reshape)});
    }

    // Returns a copy under the lock, so the test can invoke the stored functions without holding
    // it.
    std::vector<Presentation> presentations() const {
        const std::lock_guard lock(mutex_);
        return presentations_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Presentation> presentations_;
};

}  // namespace parlo::test

#endif
