/*
 * Appends each logged line to a vector under one mutex; lines() returns a copy, so readers never
 * share the vector with a writer.
 */
#include "core/util/CapturingLogger.hpp"

#include <algorithm>

namespace parlo {

void CapturingLogger::log(std::string_view line) {
    const std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
}

std::vector<std::string> CapturingLogger::lines() const {
    const std::lock_guard lock(mutex_);
    return lines_;
}

bool CapturingLogger::contains(std::string_view line) const {
    const std::lock_guard lock(mutex_);
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

}  // namespace parlo
