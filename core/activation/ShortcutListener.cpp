/*
 * Keeps the keyboard's shortcut grab in step with the combination recorded under one name. The
 * constructor subscribes a registry observer that fires the KeyboardTaskRelay, which reruns
 * grabRecordedShortcut() on the event thread, then grabs once. grabbed_ remembers what is held, so
 * a repeated notification does nothing, and the destructor unsubscribes, detaches the relay and
 * lets go.
 */
#include "core/activation/ShortcutListener.hpp"

#include <utility>

namespace parlo {

ShortcutListener::ShortcutListener(GlobalKeyboard& keyboard, ShortcutRegistry& registry,
                                   std::string name, GlobalKeyboard::Task onPress,
                                   OutcomeHandler onOutcome, Logger& logger)
    : keyboard_(keyboard),
      registry_(registry),
      name_(std::move(name)),
      onPress_(std::move(onPress)),
      onOutcome_(std::move(onOutcome)),
      logger_(logger),
      changes_(std::make_shared<KeyboardTaskRelay>(keyboard, [this] { grabRecordedShortcut(); })),
      observer_(registry.addObserver(name_, [changes = changes_] { changes->fire(); })) {
    grabRecordedShortcut();
}

ShortcutListener::~ShortcutListener() {
    // Unsubscribing and detaching come first, so a late notification finds a detached relay and
    // cannot call into a destroyed listener.
    registry_.removeObserver(observer_);
    changes_->detach();
    if (grabbed_) {
        keyboard_.releaseShortcut();
    }
}

void ShortcutListener::grabRecordedShortcut() {
    const std::optional<KeyCombination> recorded = registry_.shortcut(name_);
    // When nothing is recorded and nothing is grabbed this also returns, so the constructor
    // reports no outcome in that case.
    if (recorded == grabbed_) {
        return;  // a write of the same text, or a change that was already picked up
    }
    // The old grab goes first, so that a failed new grab leaves nothing held and grabbed_ empty.
    if (grabbed_) {
        keyboard_.releaseShortcut();
        grabbed_.reset();
    }
    if (!recorded) {
        onOutcome_(GrabOutcome::notGrabbed);
        return;
    }
    const GrabOutcome outcome = keyboard_.grabShortcut(*recorded, onPress_);
    // Only a successful grab is remembered; after taken or unknownKey, a later notification
    // retries because grabbed_ still differs from the recording.
    if (outcome == GrabOutcome::grabbed) {
        grabbed_ = recorded;
    }
    report(outcome, *recorded);
}

void ShortcutListener::report(GrabOutcome outcome, const KeyCombination& combination) {
    switch (outcome) {
        case GrabOutcome::taken:
            logger_.log("Parlo: the shortcut " + combination.portableText() +
                        " is already taken by another application; choose another one");
            break;
        case GrabOutcome::unknownKey:
            logger_.log("Parlo: the shortcut " + combination.portableText() +
                        " uses a key this keyboard does not have; choose another one");
            break;
        case GrabOutcome::notGrabbed:
        case GrabOutcome::grabbed:
        case GrabOutcome::noDisplay:  // the permission probes say this once, clearly
            break;
    }
    onOutcome_(outcome);
}

}  // namespace parlo
