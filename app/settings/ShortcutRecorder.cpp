/*
 * Records one key combination in a QKeySequenceEdit and reports each user decision through two
 * callbacks: a chosen combination, or a clearing. shown_ keeps the combination last shown as
 * recorded, and Esc, an unparsable press and focus loss all put it back in the field. quiet_ is
 * raised around each change the widget makes itself, so that the keySequenceChanged handler
 * reports an emptied field only when the user emptied it.
 */
#include "app/settings/ShortcutRecorder.hpp"

#include <QKeyEvent>
#include <utility>

namespace parlo {
namespace {

// Goes through the portable text form on both sides, so the field shows what
// KeyCombination::portableText gives; nullopt becomes an empty sequence, which leaves the field
// empty.
QKeySequence sequenceOf(const std::optional<KeyCombination>& combination) {
    if (!combination) {
        return {};
    }
    return QKeySequence::fromString(QString::fromStdString(combination->portableText()),
                                    QKeySequence::PortableText);
}

}  // namespace

ShortcutRecorder::ShortcutRecorder(std::function<void(const KeyCombination&)> onChosen,
                                   std::function<void()> onCleared, QWidget* parent)
    : QKeySequenceEdit(parent), onChosen_(std::move(onChosen)), onCleared_(std::move(onCleared)) {
    setClearButtonEnabled(true);
    // The clear button empties the sequence through this signal and nothing else.
    connect(this, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& now) {
        if (!quiet_ && now.isEmpty()) {
            shown_.reset();
            onCleared_();
        }
    });
}

void ShortcutRecorder::display(const std::optional<KeyCombination>& combination) {
    shown_ = combination;
    setQuietly(sequenceOf(combination));
}

void ShortcutRecorder::setQuietly(const QKeySequence& sequence) {
    quiet_ = true;
    setKeySequence(sequence);
    quiet_ = false;
}

void ShortcutRecorder::keyPressEvent(QKeyEvent* event) {
    // The keypad modifier is masked off, so Esc, Backspace or Delete on the keypad still count as
    // plain; with any other modifier, e.g. Shift+Delete, the press is recorded as a combination
    // instead.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && event->key() == Qt::Key_Escape) {
        display(shown_);
        event->accept();
        return;
    }
    if (plain && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
        // Emptied quietly, so the clearing is reported here once and not again by the signal
        // handler.
        setQuietly({});
        shown_.reset();
        onCleared_();
        event->accept();
        return;
    }
    // The base class empties the field when a recording begins; quiet_ keeps that from reading as
    // a clearing.
    quiet_ = true;
    QKeySequenceEdit::keyPressEvent(event);
    quiet_ = false;
    const QKeySequence typed = keySequence();
    if (typed.isEmpty()) {
        return;  // modifiers only, so far
    }
    // Setting the sequence ends the recording, so the next press starts a new one.
    const QKeySequence first(typed[0]);
    setQuietly(first);
    const auto combination =
        KeyCombination::parse(first.toString(QKeySequence::PortableText).toStdString());
    if (combination) {
        shown_ = combination;
        onChosen_(*combination);
    } else {
        // A combination KeyCombination cannot parse is not reported; the field shows the last
        // recorded one again.
        display(shown_);
    }
}

void ShortcutRecorder::focusOutEvent(QFocusEvent* event) {
    quiet_ = true;
    // Quiet around the base handler, so whatever it does to the sequence on leaving is not
    // reported.
    QKeySequenceEdit::focusOutEvent(event);
    quiet_ = false;
    display(shown_);  // a recording with only modifiers pressed leaves the field empty
}

}  // namespace parlo
