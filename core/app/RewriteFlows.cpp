/*
 * Runs model rewrites and reshapes of a dictated text without ever typing the result into the
 * target application. maybeOffer gives the rewrite popup two handlers; rewriteLast and reshapeLast
 * read the last output from the shared properties; rewrite and reshape each spawn a worker thread
 * that calls the editor service and passes its result to deliver. An editor failure ends in a
 * notice and leaves the clipboard untouched. Popup handlers reach this object only through the
 * lifetime handle, so a tap after the state has ended does nothing.
 */
#include "core/app/RewriteFlows.hpp"

#include <utility>

namespace parlo {

void RewriteFlows::maybeOffer(const std::string& text) {
    const bool aiAvailable =
        properties_.read([](const AppStateValues& v) { return v.aiAvailable; });
    // All three conditions must hold: a non-empty text, a model marked available, and the offer
    // setting on. When the setting is missing, it counts as off.
    if (text.empty() || !aiAvailable || !services_.settings->boolean(offerKey, false)) {
        return;
    }
    const std::int64_t seconds = services_.settings->integer(secondsKey, defaultSeconds);
    const auto shapes = properties_.read([](const AppStateValues& v) { return v.availableShapes; });
    // Each handler keeps its own copy of `text` and of the lifetime handle, so a tap rewrites the
    // text as offered even if lastOutput has changed since.
    services_.rewritePanel->show(
        seconds, shapes,
        [this, lifetime = lifetime_, text](RewriteAction action) {
            lifetime.run([&] { rewrite(text, action); });
        },
        [this, lifetime = lifetime_, text](const OutputShape& shape) {
            lifetime.run([&] { reshape(text, shape); });
        });
}

std::optional<std::string> RewriteFlows::lastOutput() const {
    auto text = properties_.read([](const AppStateValues& v) { return v.lastOutput; });
    // An empty stored output counts as none, so an empty text is never sent to the editor.
    if (!text || text->empty()) {
        return std::nullopt;
    }
    return text;
}

void RewriteFlows::rewriteLast(RewriteAction action) {
    if (auto text = lastOutput()) {
        rewrite(std::move(*text), action);
    }
}

void RewriteFlows::reshapeLast(const OutputShape& shape) {
    if (auto text = lastOutput()) {
        reshape(std::move(*text), shape);
    }
}

void RewriteFlows::rewrite(std::string text, RewriteAction action) {
    workers_.spawn([this, text = std::move(text), action](std::stop_token) {
        std::string result;
        // Every exception from the editor, of any kind, is reported as a missing local model, and
        // the thread ends before deliver.
        try {
            result = services_.editor->rewrite(text, action);
        } catch (...) {
            indicator_.showNotice("Rewrite needs a local AI model");
            return;
        }
        deliver(result, "Rewritten (" + std::string(title(action)) + ") — copied to clipboard");
    });
}

void RewriteFlows::reshape(std::string text, OutputShape shape) {
    workers_.spawn([this, text = std::move(text), shape = std::move(shape)](std::stop_token) {
        std::string result;
        try {
            result = services_.editor->reshape(text, shape);
        } catch (...) {
            indicator_.showNotice("Reshape needs a local AI model");
            return;
        }
        deliver(result, "Reshaped as " + shape.name + " — copied to clipboard");
    });
}

void RewriteFlows::deliver(const std::string& result, const std::string& notice) {
    // The clipboard is cleared before the write. If setString reports failure, the failure notice
    // replaces the success notice.
    services_.pasteboard->clear();
    if (services_.pasteboard->setString(result)) {
        indicator_.showNotice(notice);
    } else {
        indicator_.showNotice("Couldn't copy the result to the clipboard");
    }
}

}  // namespace parlo
