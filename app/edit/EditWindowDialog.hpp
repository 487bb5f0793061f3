#ifndef PARLO_APP_EDIT_EDITWINDOWDIALOG_HPP
#define PARLO_APP_EDIT_EDITWINDOWDIALOG_HPP

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/hud/RewriteActionGrid.hpp"
#include "core/app/EditWindow.hpp"
#include "core/inject/Pasteboard.hpp"

namespace parlo {

// The "Edit dictation" window: a dictation arrives here instead of at the cursor, to be edited by
// hand, rewritten or reshaped in place (one operation at a time, off the GUI thread), reverted,
// and then copied to the clipboard or dropped. Made once and reused; each dictation replaces
// what it held, an operation still running included.
//
// Return copies and closes, also from the text (Shift+Return starts a new line there); Esc
// cancels.
class EditWindowDialog final : public QDialog, public EditWindow {
  public:
    static constexpr const char* failureMessage =
        "Couldn't rewrite — a local AI model may be unavailable.";

    // On the GUI thread. Copying goes to `pasteboard`.
    explicit EditWindowDialog(Pasteboard& pasteboard, QWidget* parent = nullptr);

    // Any thread: the window takes the text on the GUI thread.
    void present(std::string_view text, const std::vector<OutputShape>& shapes, bool aiAvailable,
                 Rewrite rewrite, Reshape reshape) override;

    // What the window shows, for tests.
    std::string text() const { return editor_->toPlainText().toStdString(); }
    bool busy() const { return busy_; }
    QPlainTextEdit* editor() const { return editor_; }
    QPushButton* actionButton(RewriteAction action) const { return actions_->button(action); }
    QPushButton* shapeButton() const { return shapeButton_; }
    QMenu* shapeMenu() const { return shapeMenu_; }
    QLabel* aiNote() const { return aiNote_; }
    QLabel* error() const { return error_; }
    QProgressBar* progress() const { return progress_; }
    QPushButton* revertButton() const { return revert_; }
    QPushButton* copyButton() const { return copy_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    using Operation = std::function<std::optional<std::string>(const std::string&)>;

    void take(std::string text, std::vector<OutputShape> shapes, bool aiAvailable, Rewrite rewrite,
              Reshape reshape);
    void run(Operation operation);
    void finish(std::uint64_t generation, std::optional<std::string> result);
    void replaceText(const QString& text);  // undoable
    void copyAndClose();
    void refreshControls();

    Pasteboard& pasteboard_;
    QString original_;
    std::vector<OutputShape> shapes_;
    bool aiAvailable_ = false;
    Rewrite rewrite_;
    Reshape reshape_;
    bool busy_ = false;
    std::uint64_t generation_ = 0;  // one per dictation shown; older results are dropped

    QPlainTextEdit* editor_ = nullptr;
    QLabel* aiNote_ = nullptr;
    RewriteActionGrid* actions_ = nullptr;
    QPushButton* shapeButton_ = nullptr;
    QMenu* shapeMenu_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* revert_ = nullptr;
    QPushButton* copy_ = nullptr;
};

}  // namespace parlo

#endif
