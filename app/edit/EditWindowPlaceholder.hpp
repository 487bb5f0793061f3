#ifndef PARLO_APP_EDIT_EDITWINDOWPLACEHOLDER_HPP
#define PARLO_APP_EDIT_EDITWINDOWPLACEHOLDER_HPP

#include "core/app/EditWindow.hpp"
#include "core/app/RecordingIndicator.hpp"
#include "core/inject/Pasteboard.hpp"

namespace parlo {

// Stands where the edit window goes until it has one: a dictation meant for it goes to the
// clipboard instead of being lost, and the indicator says so.
class EditWindowPlaceholder final : public EditWindow {
  public:
    EditWindowPlaceholder(Pasteboard& pasteboard, RecordingIndicator& indicator)
        : pasteboard_(pasteboard), indicator_(indicator) {}

    void present(std::string_view text, const std::vector<OutputShape>&, bool, Rewrite,
                 Reshape) override {
        indicator_.showNotice(pasteboard_.setString(text)
                                  ? "Copied to clipboard — the edit window is not in this version"
                                  : "Couldn't copy the dictation — it is in the tray menu");
    }

  private:
    Pasteboard& pasteboard_;
    RecordingIndicator& indicator_;
};

}  // namespace parlo

#endif
