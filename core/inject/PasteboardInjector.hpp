#ifndef PARLO_CORE_INJECT_PASTEBOARDINJECTOR_HPP
#define PARLO_CORE_INJECT_PASTEBOARDINJECTOR_HPP

#include <chrono>

#include "core/inject/Pasteboard.hpp"
#include "core/inject/SyntheticKeyboard.hpp"
#include "core/inject/TextInjector.hpp"
#include "core/shape/AppContextProvider.hpp"

namespace parlo {

// Pastes the text: puts it on the clipboard, presses the paste chord, and gives the clipboard
// back exactly as it was (empty, if it was empty), so the dictated text is never left behind after
// a successful paste. The restore waits at least `restoreDelay` and beyond that until the target
// has read the text, up to `readDeadline` after the chord: restoring before the target read
// would paste the earlier contents and lose the dictation.
class PasteboardInjector final : public TextInjector {
  public:
    // 2 s after the chord: far past what a busy desktop takes to deliver the key and answer the
    // target's request, yet soon enough that the user's own clipboard is back before they
    // would reach for it when the target never reads (a window that ignores the chord).
    static constexpr std::chrono::seconds defaultReadDeadline{2};

    PasteboardInjector(Pasteboard& pasteboard, SyntheticKeyboard& keyboard,
                       AppContextProvider& frontmostApplication,
                       std::chrono::duration<double> restoreDelay,
                       std::chrono::duration<double> readDeadline = defaultReadDeadline)
        : pasteboard_(pasteboard),
          keyboard_(keyboard),
          frontmostApplication_(frontmostApplication),
          restoreDelay_(restoreDelay),
          readDeadline_(readDeadline) {}

    // Throws InjectionError::pasteboardWriteFailed (clipboard left cleared) or keystrokeFailed
    // (the text left on the clipboard). A stop request only shortens the wait: the clipboard is
    // still restored and no error is thrown.
    void insert(std::string_view text, std::stop_token stop = {}) override;

    std::chrono::duration<double> restoreDelay() const { return restoreDelay_; }

  private:
    Pasteboard& pasteboard_;
    SyntheticKeyboard& keyboard_;
    AppContextProvider& frontmostApplication_;
    const std::chrono::duration<double> restoreDelay_;
    const std::chrono::duration<double> readDeadline_;
};

}  // namespace parlo

#endif
