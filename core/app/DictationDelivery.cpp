/*
 * Sends a finished dictation to one destination after recording it. deliver first calls record,
 * which updates the recent list and last output in one state edit and queues the history row and
 * usage counts on the recorder worker. Only then does it choose a destination, in this order: the
 * edit window, injection at the cursor, or the clipboard. The edit window gets rewrite and reshape
 * callbacks that reach the AI editor only inside the state lifetime handle.
 */
#include "core/app/DictationDelivery.hpp"

#include <exception>

#include "core/pipeline/DictationStatus.hpp"
#include "core/pipeline/WordCount.hpp"
#include "core/util/Uuid.hpp"

namespace parlo {

void DictationDelivery::deliver(const Dictation& dictation, std::stop_token stop) {
    const std::string& output = dictation.output;
    // Recording comes first, so the text is in the recent list even when the insertion below
    // throws.
    record(dictation);
    // The edit-window setting outranks injection and is off when unset; this path makes no rewrite
    // offer.
    if (services_.settings->boolean(editWindowKey, false)) {
        presentInEditWindow(output);
        properties_.setStatus(DictationStatus::idle);
        return;
    }
    if (services_.permissions.accessibilityTrusted()) {
        properties_.setStatus(DictationStatus::injecting);
        // If this throws, the accessibility flag, the rewrite offer and the idle status below are
        // skipped, and the exception reaches the caller.
        services_.injector->insert(output, stop);
        // An insert that returned confirms the permission, so the state's flag is set true.
        properties_.modify([](AppStateEdit& edit) { edit.setAccessibilityTrusted(true); });
        rewrites_.maybeOffer(output);
        properties_.setStatus(DictationStatus::idle);
        return;
    }
    // Only reached without accessibility; the final status couldNotPaste tells the user the cursor
    // was not reached.
    copyToPasteboard(output);
    rewrites_.maybeOffer(output);
    properties_.setStatus(DictationStatus::couldNotPaste);
}

void DictationDelivery::record(const Dictation& dictation) {
    properties_.modify([&](AppStateEdit& edit) {
        edit.pushHistory(dictation.output);
        edit.setLastOutput(dictation.output);
    });
    // Stays empty when history is off, so the worker task then records usage only.
    std::optional<HistoryRecord> record;
    // One timestamp serves both the history row and the usage entry.
    const auto now = services_.clock->now();
    if (services_.settings->boolean(historyKey, false)) {  // as set when the dictation ended
        record = HistoryRecord{newUuidString(),      now,
                               dictation.bundleID,   dictation.shape.id,
                               dictation.shape.name, dictation.transcript.text,
                               dictation.output};
    }
    const std::int64_t words = countWords(dictation.output);
    // Duration from the sample count at 16 kHz: 48,000 samples give 3.0 seconds.
    const double seconds = static_cast<double>(dictation.sampleCount) / 16'000.0;
    // Everything except this is captured by value, so the task does not depend on the dictation
    // outliving this call.
    recorder_.post([this, record = std::move(record), words, seconds, now] {
        if (record) {
            // When store() yields nothing, the row is dropped without a log, but usage below is
            // still counted.
            if (const auto store = services_.history->store()) {
                try {
                    store->add(*record);
                    properties_.modify([](AppStateEdit& edit) { edit.noteRecordStored(); });
                } catch (const std::exception& error) {
                    // The dictation is delivered all the same.
                    services_.logger->log(std::string("History record not stored: ") +
                                          error.what());
                }
            }
        }
        services_.usage->record(words, seconds, now);
    });
}

void DictationDelivery::presentInEditWindow(const std::string& output) {
    const auto [shapes, aiAvailable] = properties_.read(
        [](const AppStateValues& v) { return std::pair(v.availableShapes, v.aiAvailable); });
    AIEditor* const editor = services_.editor.get();  // lives as long as the state
    services_.editWindow->present(
        output, shapes, aiAvailable,
        [lifetime = lifetime_, editor](std::string_view text, RewriteAction action) {
            std::optional<std::string> result;
            // result stays nullopt unless the editor returns a value; a throw is swallowed and
            // reaches the window as a failed operation.
            lifetime.run([&] {
                try {
                    result = editor->rewrite(text, action);
                } catch (...) {
                }
            });
            return result;
        },
        [lifetime = lifetime_, editor](std::string_view text, const OutputShape& shape) {
            std::optional<std::string> result;
            lifetime.run([&] {
                try {
                    result = editor->reshape(text, shape);
                } catch (...) {
                }
            });
            return result;
        });
}

void DictationDelivery::copyToPasteboard(const std::string& output) {
    services_.pasteboard->clear();
    const bool copied = services_.pasteboard->setString(output);
    // This path runs only when accessibility was not trusted, so the state flag is cleared here.
    properties_.modify([](AppStateEdit& edit) { edit.setAccessibilityTrusted(false); });
    if (copied) {
        indicator_.showNotice(
            "Couldn't paste — copied to clipboard. Fix Accessibility in the menu.");
    } else {
        // Saying "copied" here would lose the text for a user who trusts it: point to the menu,
        // whose recent list holds it.
        services_.logger->log("Clipboard write failed for an undelivered dictation");
        indicator_.showNotice("Couldn't paste or copy — the text is in the menu.");
    }
}

}  // namespace parlo
