/*
 * Writes progress to the error stream under one mutex. It tracks whether a redrawn line is still
 * open, so that notes and new labels always start on a fresh line.
 */
#include "cli/ProgressLine.hpp"

#include <algorithm>

namespace parlo {

void ProgressLine::update(std::string_view label, double fraction) {
    const std::lock_guard lock(mutex_);
    // For example, 0.456 gives 45. Values outside 0..1 are clamped first.
    const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100.0);
    if (label != label_) {
        finishLocked();
        label_ = std::string(label);
        // Resetting to -1 makes the first update of a new label always write.
        shown_ = -1;
    }
    if (terminal_) {
        if (percent != shown_) {
            err_ << '\r' << label_ << ' ' << percent << '%' << std::flush;
            open_ = true;
            shown_ = percent;
        }
    } else if (percent / 10 != shown_) {
        err_ << label_ << ' ' << percent << "%\n" << std::flush;
        shown_ = percent / 10;
    }
}

void ProgressLine::note(std::string_view line) {
    const std::lock_guard lock(mutex_);
    finishLocked();
    err_ << line << '\n' << std::flush;
}

void ProgressLine::finish() {
    const std::lock_guard lock(mutex_);
    finishLocked();
}

void ProgressLine::finishLocked() {
    if (open_) {
        err_ << '\n' << std::flush;
        open_ = false;
    }
}

}  // namespace parlo
