/*
 * In-memory fakes for the paste injector's collaborators. The clipboard keeps its items and a
 * journal of each call. The keyboard records paste chords and typed scalars instead of sending
 * them. The application context reports one fixed identifier. Flags let tests make the clipboard
 * refuse text or the keyboard throw keystrokeFailed, and an onPaste hook runs at the moment of the
 * paste chord.
 */
#ifndef PARLO_TESTS_CORE_INJECT_INJECTORFAKES_HPP
#define PARLO_TESTS_CORE_INJECT_INJECTORFAKES_HPP

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/inject/InjectionError.hpp"
#include "core/inject/Pasteboard.hpp"
#include "core/inject/SyntheticKeyboard.hpp"
#include "core/shape/AppContextProvider.hpp"

namespace parlo::test {

// A clipboard in memory, with a journal of what was done to it.
class MemoryPasteboard final : public Pasteboard {
  public:
    std::vector<PasteboardItem> snapshot() override {
        journal.push_back("snapshot");
        return items;
    }
    void clear() override {
        journal.push_back("clear");
        items.clear();
    }
    bool setString(std::string_view text) override {
        journal.push_back("setString " + std::string(text));
        if (refuseText) {
            return false;
        }
        // Replaces all items with a single item that holds one text/plain entry.
        items = {{{{"text/plain", std::string(text)}}}};
        return true;
    }
    void writeItems(const std::vector<PasteboardItem>& written) override {
        journal.push_back("writeItems");
        items = written;
    }
    // The target took the text at once.
    bool waitUntilTextRead(std::chrono::nanoseconds, std::stop_token) override { return true; }

    std::vector<PasteboardItem> items;
    std::vector<std::string> journal;
    bool refuseText = false;
};

// Records the keys instead of sending them; can refuse like a desktop without XTest.
class RecordingKeyboard final : public SyntheticKeyboard {
  public:
    void pastePress(bool withShift) override {
        if (refuse) {
            // Throws before recording, so a refused paste leaves pastes empty and onPaste is not
            // run.
            throw InjectionError::keystrokeFailed();
        }
        // Chords are recorded as strings so tests can compare them directly.
        pastes.push_back(withShift ? "Ctrl+Shift+V" : "Ctrl+V");
        if (onPaste) {
            // Runs after recording, so a test can inspect the clipboard at the instant the target
            // would paste.
            onPaste();
        }
    }
    void typeScalars(std::u32string_view scalars,
                     const std::function<void()>& afterEachKey) override {
        for (const char32_t scalar : scalars) {
            // Checked for each scalar, so a refusing keyboard throws on the first one and types
            // nothing; an empty input never throws.
            if (refuse) {
                throw InjectionError::keystrokeFailed();
            }
            typed.push_back(scalar);
            afterEachKey();
        }
    }

    std::vector<std::string> pastes;
    std::u32string typed;
    std::function<void()> onPaste;
    bool refuse = false;
};

class FixedAppContext final : public AppContextProvider {
  public:
    explicit FixedAppContext(std::optional<std::string> id) : id_(std::move(id)) {}
    // Returns the same identifier, or none, on every call.
    std::optional<std::string> currentBundleID() override { return id_; }

  private:
    std::optional<std::string> id_;
};

}  // namespace parlo::test

#endif
