/*
 * Records each indicator call as one line of text under a mutex, so a test can compare the whole
 * sequence with expected strings from any thread. The helper methods only read that list.
 */
#ifndef PARLO_TESTS_SUPPORT_RECORDINGINDICATORSPY_HPP
#define PARLO_TESTS_SUPPORT_RECORDINGINDICATORSPY_HPP

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "core/app/RecordingIndicator.hpp"

namespace parlo::test {

// Writes down every call as a line: "recording 0.25", "downloading -" (unknown progress),
// "downloading 0.5", "notice <text>", "hide".
class RecordingIndicatorSpy final : public RecordingIndicator {
  public:
    void showRecording(float level) override { note("recording " + number(level)); }
    void showDownloading(std::optional<double> progress) override {
        // Unknown progress (nullopt) shows as "-".
        note("downloading " + (progress ? number(*progress) : std::string("-")));
    }
    void showNotice(std::string_view text) override { note("notice " + std::string(text)); }
    void hide() override { note("hide"); }

    std::vector<std::string> calls() const {
        const std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<std::string> notices() const {
        std::vector<std::string> texts;
        // calls() returns a copy made under the lock, so the loop runs on that copy without
        // holding mutex_.
        for (const std::string& call : calls()) {
            if (call.starts_with("notice ")) {
                // Drops the 7-character prefix "notice ", so "notice Mic busy" yields "Mic busy".
                texts.push_back(call.substr(7));
            }
        }
        return texts;
    }
    std::string last() const {
        const std::lock_guard lock(mutex_);
        // An empty string when nothing has been called yet or after reset.
        return calls_.empty() ? std::string() : calls_.back();
    }
    void reset() {
        const std::lock_guard lock(mutex_);
        calls_.clear();
    }

  private:
    static std::string number(double value) {
        char text[32];
        // %g keeps six significant digits and drops trailing zeros: 0.25 gives "0.25", 1.0 gives
        // "1", and a float 0.1f widened to double gives "0.1".
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    void note(std::string call) {
        const std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }

    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

}  // namespace parlo::test

#endif
