#ifndef PARLO_TESTS_SUPPORT_PASTEBOARDSPY_HPP
#define PARLO_TESTS_SUPPORT_PASTEBOARDSPY_HPP

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/inject/Pasteboard.hpp"

namespace parlo::test {

// A clipboard in memory holding at most one text, which can be told to refuse text.
class PasteboardSpy final : public Pasteboard {
  public:
    explicit PasteboardSpy(std::optional<std::string> text = std::nullopt)
        : text_(std::move(text)) {}

    std::vector<PasteboardItem> snapshot() override {
        const std::lock_guard lock(mutex_);
        if (!text_) {
            return {};
        }
        return {PasteboardItem{{{"text/plain", *text_}}}};
    }
    void clear() override {
        const std::lock_guard lock(mutex_);
        text_.reset();
    }
    bool setString(std::string_view text) override {
        const std::lock_guard lock(mutex_);
        if (refuse_) {
            return false;
        }
        text_ = std::string(text);
        ++writes_;
        return true;
    }
    void writeItems(const std::vector<PasteboardItem>&) override {}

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
};

}  // namespace parlo::test

#endif
