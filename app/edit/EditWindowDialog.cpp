/*
 * Builds the edit dialog once and refills it for each dictation, with present hopping to the GUI
 * thread and take resetting the window. A rewrite or reshape goes through run, which snapshots the
 * text, runs the operation in the background and hands the result to finish. finish drops the
 * result when the generation has moved on since the operation started. busy_ allows one operation
 * at a time, and refreshControls recomputes every control's enabled state from busy_, aiAvailable_
 * and the text. Text replacement goes through a cursor so that undo covers it.
 */
#include "app/edit/EditWindowDialog.hpp"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMetaObject>
#include <QScreen>
#include <QTextCursor>
#include <QVBoxLayout>
#include <cstddef>
#include <utility>

#include "app/Background.hpp"
#include "app/settings/FormStyle.hpp"

namespace parlo {
namespace {

// Starting size of the dialog; the size grip lets the user change it.
constexpr int contentWidth = 560;
constexpr int contentHeight = 420;
constexpr int editorMinimumHeight = 160;
const QColor errorRed{224, 27, 36};

}  // namespace

EditWindowDialog::EditWindowDialog(Pasteboard& pasteboard, QWidget* parent)
    : QDialog(parent), pasteboard_(pasteboard) {
    setWindowTitle(QStringLiteral("Edit dictation"));
    setSizeGripEnabled(true);
    resize(contentWidth, contentHeight);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->addWidget(FormStyle::heading(QStringLiteral("Edit dictation"), this));

    editor_ = new QPlainTextEdit(this);
    editor_->setMinimumHeight(editorMinimumHeight);
    // The filter catches Return in the editor, which would otherwise insert a newline, so it
    // copies instead.
    editor_->installEventFilter(this);
    column->addWidget(editor_, 1);

    aiNote_ = FormStyle::caption(QStringLiteral("Rewrites need a local AI model."), this);
    column->addWidget(aiNote_);

    actions_ = new RewriteActionGrid(
        [this](RewriteAction action) {
            // rewrite_ is copied when the button is pressed, so the operation keeps the callable
            // of the dictation that was showing then.
            run([rewrite = rewrite_, action](const std::string& text) {
                return rewrite ? rewrite(text, action) : std::nullopt;
            });
        },
        this);
    column->addWidget(actions_);

    auto* reshape = new QHBoxLayout;
    reshape->setSpacing(8);
    reshape->addWidget(FormStyle::caption(QStringLiteral("Reshape as"), this));
    shapeButton_ = new QPushButton(QStringLiteral("Choose shape…"), this);
    shapeButton_->setAutoDefault(false);
    // Parented to the button, so the menu is destroyed with it.
    shapeMenu_ = new QMenu(shapeButton_);
    // Popped up rather than run in a loop of its own (as a button's own menu is), so that
    // finished operations are applied while it is open.
    QObject::connect(shapeButton_, &QPushButton::clicked, this, [this] {
        shapeMenu_->popup(shapeButton_->mapToGlobal(QPoint(0, shapeButton_->height())));
    });
    reshape->addWidget(shapeButton_);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 0);  // indeterminate
    progress_->setTextVisible(false);
    progress_->setFixedSize(64, 8);
    reshape->addWidget(progress_);
    reshape->addStretch(1);
    column->addLayout(reshape);

    error_ = new QLabel(this);
    error_->setWordWrap(true);
    error_->setFont(FormStyle::captionFont(error_->font()));
    QPalette red = error_->palette();
    red.setColor(QPalette::WindowText, errorRed);
    error_->setPalette(red);
    column->addWidget(error_);

    auto* buttons = new QHBoxLayout;
    revert_ = new QPushButton(QStringLiteral("Revert to original"), this);
    revert_->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    copy_ = new QPushButton(QStringLiteral("Copy to clipboard"), this);
    // Default button, though Return inside the editor is handled by the event filter.
    copy_->setDefault(true);
    buttons->addWidget(revert_);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(copy_);
    column->addLayout(buttons);

    QObject::connect(revert_, &QPushButton::clicked, this, [this] { replaceText(original_); });
    QObject::connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QObject::connect(copy_, &QPushButton::clicked, this, [this] { copyAndClose(); });
    // Each edit re-checks whether the text differs from the original, which enables Revert.
    QObject::connect(editor_, &QPlainTextEdit::textChanged, this, [this] { refreshControls(); });
    error_->hide();
    refreshControls();
}

void EditWindowDialog::present(std::string_view text, const std::vector<OutputShape>& shapes,
                               bool aiAvailable, Rewrite rewrite, Reshape reshape) {
    // Queued on the window: Qt drops the call if the window is gone before it runs.
    QMetaObject::invokeMethod(
        this,
        [this, text = std::string(text), shapes, aiAvailable, rewrite = std::move(rewrite),
         reshape = std::move(reshape)]() mutable {
            take(std::move(text), std::move(shapes), aiAvailable, std::move(rewrite),
                 std::move(reshape));
        },
        Qt::QueuedConnection);
}

void EditWindowDialog::take(std::string text, std::vector<OutputShape> shapes, bool aiAvailable,
                            Rewrite rewrite, Reshape reshape) {
    ++generation_;  // what still runs for the previous dictation is not applied to this one
    busy_ = false;
    original_ = QString::fromStdString(text);
    shapes_ = std::move(shapes);
    aiAvailable_ = aiAvailable;
    rewrite_ = std::move(rewrite);
    reshape_ = std::move(reshape);

    // Removed rather than cleared: this may run inside the triggered signal of one of them.
    for (QAction* entry : shapeMenu_->actions()) {
        shapeMenu_->removeAction(entry);
        entry->deleteLater();
    }
    for (std::size_t i = 0; i < shapes_.size(); ++i) {
        QAction* entry = shapeMenu_->addAction(QString::fromStdString(shapes_[i].name));
        QObject::connect(entry, &QAction::triggered, this,
                         [this, reshape = reshape_, shape = shapes_[i]] {
                             run([reshape, shape](const std::string& current) {
                                 return reshape ? reshape(current, shape) : std::nullopt;
                             });
                         });
    }

    editor_->setPlainText(original_);  // a fresh undo history for each dictation
    editor_->moveCursor(QTextCursor::End);
    error_->clear();
    error_->hide();
    aiNote_->setVisible(!aiAvailable_);
    refreshControls();

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect frame = frameGeometry();
        // frameGeometry is taken before the window is shown, so on a first showing it may not
        // include the window frame yet.
        move(screen->availableGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2));
    }
    QDialog::show();
    raise();
    activateWindow();
    editor_->setFocus();
}

void EditWindowDialog::run(Operation operation) {
    if (busy_) {
        return;  // one operation at a time
    }
    busy_ = true;
    error_->clear();
    error_->hide();
    refreshControls();
    runInBackground(
        this,
        [operation = std::move(operation),
         text = editor_->toPlainText().toStdString()]() -> std::optional<std::string> {
            try {
                return operation(text);
            } catch (...) {
                // An exception from the callable shows the same failure message as a nullopt
                // result.
                return std::nullopt;  // a failure like any other
            }
        },
        [this, generation = generation_](std::optional<std::string> result) {
            finish(generation, std::move(result));
        });
}

void EditWindowDialog::finish(std::uint64_t generation, std::optional<std::string> result) {
    // A stale result is dropped without touching busy_, which take has already reset for the new
    // dictation.
    if (generation != generation_) {
        return;
    }
    busy_ = false;
    if (result) {
        replaceText(QString::fromStdString(*result));
    } else {
        error_->setText(QString::fromUtf8(failureMessage));
        error_->show();
    }
    refreshControls();
    editor_->setFocus();  // it lost the focus when it was disabled
}

void EditWindowDialog::replaceText(const QString& text) {
    // Selecting everything and inserting through the cursor keeps the change on the undo stack,
    // unlike setPlainText, which resets it.
    QTextCursor cursor = editor_->textCursor();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    editor_->setTextCursor(cursor);
}

void EditWindowDialog::copyAndClose() {
    if (busy_) {
        return;
    }
    // The old clipboard contents are cleared first, then the edited text is set.
    pasteboard_.clear();
    pasteboard_.setString(editor_->toPlainText().toStdString());
    accept();
}

void EditWindowDialog::refreshControls() {
    // Rewrites and reshapes also need the AI model, while editing and copying only need the window
    // to be idle.
    const bool canRewrite = !busy_ && aiAvailable_;
    editor_->setEnabled(!busy_);
    actions_->setEnabled(canRewrite);
    shapeButton_->setEnabled(canRewrite);
    progress_->setVisible(busy_);
    // Revert is enabled only when there is a difference to undo; for example, typing and then
    // deleting the same character disables it again.
    revert_->setEnabled(!busy_ && editor_->toPlainText() != original_);
    copy_->setEnabled(!busy_);
}

bool EditWindowDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Both the main Return key and the keypad Enter key count.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier) {
                editor_->insertPlainText(QStringLiteral("\n"));
            } else {
                copy_->click();  // nothing while the button is disabled
            }
            // Returning true consumes the key so the editor adds no line of its own.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace parlo
