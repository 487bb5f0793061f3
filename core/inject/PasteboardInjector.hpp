#ifndef PARLO_CORE_INJECT_PASTEBOARDINJECTOR_HPP
#define PARLO_CORE_INJECT_PASTEBOARDINJECTOR_HPP

#include <chrono>

#include "core/inject/Pasteboard.hpp"
#include "core/inject/SyntheticKeyboard.hpp"
#include "core/inject/TextInjector.hpp"
#include "core/shape/AppContextProvider.hpp"

namespace parlo {

// Pastes the text: puts it on the clipboard, presses the paste chord, and after `restoreDelay`
// gives the clipboard back exactly as it was (empty, if it was empty), so the dictated text is
// never left behind after a successful paste.
class PasteboardInjector final : public TextInjector {
  public:
    PasteboardInjector(Pasteboard& pasteboard, SyntheticKeyboard& keyboard,
                       AppContextProvider& frontmostApplication,
                       std::chrono::duration<double> restoreDelay)
        : pasteboard_(pasteboard),
          keyboard_(keyboard),
          frontmostApplication_(frontmostApplication),
          restoreDelay_(restoreDelay) {}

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
};

}  // namespace parlo

#endif
