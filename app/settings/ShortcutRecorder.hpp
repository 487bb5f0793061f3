#ifndef PARLO_APP_SETTINGS_SHORTCUTRECORDER_HPP
#define PARLO_APP_SETTINGS_SHORTCUTRECORDER_HPP

#include <QKeySequenceEdit>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/activation/KeyCombination.hpp"

namespace parlo {

// A key-sequence field that records one combination: the first combination pressed ends the
// recording at once (a global shortcut has no second chord). Its clear button, or Backspace or
// Delete alone, clears it; Esc alone gives up and shows the recorded one again, as does leaving
// the field with nothing but modifiers pressed.
class ShortcutRecorder final : public QKeySequenceEdit {
  public:
    ShortcutRecorder(std::function<void(const KeyCombination&)> onChosen,
                     std::function<void()> onCleared, QWidget* parent = nullptr);

    // Shows `combination` as the recorded one, without reporting it as chosen or cleared.
    void display(const std::optional<KeyCombination>& combination);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    // Sets the field's sequence without taking the change for the user's.
    void setQuietly(const QKeySequence& sequence);

    std::function<void(const KeyCombination&)> onChosen_;
    std::function<void()> onCleared_;
    std::optional<KeyCombination> shown_;
    // Set while the field changes its sequence by itself: programmatic updates, and the clearing
    // that begins every recording.
    bool quiet_ = false;
};

}  // namespace parlo

#endif
