#ifndef PARLO_CORE_ACTIVATION_ESCTAP_HPP
#define PARLO_CORE_ACTIVATION_ESCTAP_HPP

#include "core/activation/GlobalKeyboard.hpp"

namespace parlo {

// Takes Esc away from the focused application while installed, so that Esc finishes a dictation
// instead of reaching the application being dictated into. Esc counts with any modifiers.
// Create, use and destroy it on the keyboard's event thread; it is not reused after stop().
class EscTap {
  public:
    EscTap(GlobalKeyboard& keyboard, GlobalKeyboard::Task onEsc)
        : keyboard_(keyboard), onEsc_(std::move(onEsc)) {}
    ~EscTap() { stop(); }
    EscTap(const EscTap&) = delete;
    EscTap& operator=(const EscTap&) = delete;

    // True when Esc is now taken (or already was); false when the desktop refused.
    bool start() {
        if (!installed_) {
            installed_ = keyboard_.grabEscape(onEsc_);
        }
        return installed_;
    }

    // Safe when nothing is installed.
    void stop() {
        if (installed_) {
            keyboard_.releaseEscape();
            installed_ = false;
        }
    }

  private:
    GlobalKeyboard& keyboard_;
    GlobalKeyboard::Task onEsc_;
    bool installed_ = false;
};

}  // namespace parlo

#endif
