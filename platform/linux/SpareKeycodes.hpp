#ifndef PARLO_PLATFORM_LINUX_SPAREKEYCODES_HPP
#define PARLO_PLATFORM_LINUX_SPAREKEYCODES_HPP

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <vector>

struct _XDisplay;
struct _XkbDesc;

namespace parlo {

// The keycodes of this keyboard that produce nothing, lent out for typing: each is given one
// keysym for a while, so that any character can be typed whatever the layout. Every keycode lent
// gets its original (empty) mapping back when this object goes, after `settleTime`.
//
// Clients translate a key event with the keymap they hold when they read the event, and they
// fetch the keymap again when told it changed. So a keycode's meaning must not change again
// until every client has read the events typed with the earlier meaning: `settleTime` is that
// allowance, waited before a keycode is given another keysym and before the mapping is restored.
// A quarter of it is waited after each remap before its keys are sent, for clients that fetch
// the new keymap lazily.
class SpareKeycodes {
  public:
    SpareKeycodes(_XDisplay* display, std::chrono::milliseconds settleTime);
    ~SpareKeycodes();
    SpareKeycodes(const SpareKeycodes&) = delete;
    SpareKeycodes& operator=(const SpareKeycodes&) = delete;

    std::size_t count() const { return spare_.size(); }

    // The keycode that types `keysym` now; `upcoming` is the rest of the text after it, so that
    // one remap serves as many characters as possible. When every spare keycode is taken, waits
    // the settle time and lends them all again. 0 when there is no spare keycode.
    unsigned char keycodeFor(unsigned long keysym, std::span<const unsigned long> upcoming);

  private:
    struct XkbFree {
        void operator()(_XkbDesc* keyboard) const;
    };

    void lend(unsigned long keysym, std::span<const unsigned long> upcoming);
    // Gives each keycode its keysym (NoSymbol: nothing) in one request, so every client hears of
    // one change and fetches the keymap once.
    void writeMapping(const std::map<unsigned char, unsigned long>& mapping);

    _XDisplay* display_;
    std::unique_ptr<_XkbDesc, XkbFree> keyboard_;  // the key symbols as last written
    const std::chrono::milliseconds settleTime_;
    std::vector<unsigned char> spare_;
    std::map<unsigned long, unsigned char> lent_;  // keysym → keycode, for the current round
    std::vector<unsigned char> written_;           // every keycode changed so far
};

}  // namespace parlo

#endif
