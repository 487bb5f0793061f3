/*
 * Stands in for the system clipboard in tests, keeping at most one text under a mutex so the code
 * under test and a simulated paste target can reach it from different threads. setString stores
 * the text with a number taken from reads_, and readText hands that number back to reads_;
 * waitUntilTextRead asks the same reads_ object. Contents put there by writeItems or clear carry
 * no number, so reading them is never reported.
 */
#ifndef PARLO_TESTS_SUPPORT_PASTEBOARDSPY_HPP
#define PARLO_TESTS_SUPPORT_PASTEBOARDSPY_HPP

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/inject/Pasteboard.hpp"
#include "core/inject/TextReads.hpp"

namespace parlo::test {

// A clipboard in memory holding at most one text, which can be told to refuse text. readText()
// plays a paste target reading it; written items keep their first text/plain, if any.
class PasteboardSpy final : public Pasteboard {
  public:
    explicit PasteboardSpy(std::optional<std::string> text = std::nullopt)
        : text_(std::move(text)) {}

    std::vector<PasteboardItem> snapshot() override {
        const std::lock_guard lock(mutex_);
        if (!text_) {
            return {};
        }
        // One item with a single text/plain representation, for example {{"text/plain", "hi"}} for
        // the text "hi"; with no text the snapshot is an empty vector.
        return {PasteboardItem{{{"text/plain", *text_}}}};
    }
    void clear() override {
        const std::lock_guard lock(mutex_);
        text_.reset();
        textNumber_ = 0;
    }
    bool setString(std::string_view text) override {
        const std::lock_guard lock(mutex_);
        // A refused write returns false and leaves the text, the write count and the text number
        // as they were.
        if (refuse_) {
            return false;
        }
        text_ = std::string(text);
        ++writes_;
        textNumber_ = reads_.textSet();
        return true;
    }
    void writeItems(const std::vector<PasteboardItem>& items) override {
        const std::lock_guard lock(mutex_);
        text_.reset();
        textNumber_ = 0;
        for (const PasteboardItem& item : items) {
            for (const auto& [type, bytes] : item.representations) {
                // The !text_ test keeps the first text/plain across all items. Items [{image},
                // {text/plain "a"}, {text/plain "b"}] leave "a"; items with none leave no text.
                // restores_ still counts the call.
                if (type == "text/plain" && !text_) {
                    text_ = bytes;
                }
            }
        }
        ++restores_;
    }
    bool waitUntilTextRead(std::chrono::nanoseconds timeout, std::stop_token stop) override {
        return reads_.waitUntilRead(timeout, stop);
    }

    std::optional<std::string> readText() {
        const std::lock_guard lock(mutex_);
        // Only text that setString wrote is reported as read.
        if (textNumber_ != 0) {
            reads_.textRead(textNumber_);
        }
        return text_;
    }
    int restores() const {
        const std::lock_guard lock(mutex_);
        return restores_;
    }

    std::optional<std::string> text() const {
        const std::lock_guard lock(mutex_);
        return text_;
    }
    int writes() const {
        const std::lock_guard lock(mutex_);
        return writes_;
    }
    void refuseText(bool refuse) {
        const std::lock_guard lock(mutex_);
        refuse_ = refuse;
    }

  private:
    mutable std::mutex mutex_;
    std::optional<std::string> text_;
    bool refuse_ = false;
    int writes_ = 0;
    int restores_ = 0;
    TextReads reads_;
    std::uint64_t textNumber_ = 0;  // of the text setString put here; 0 for other contents
};

}  // namespace parlo::test

#endif
