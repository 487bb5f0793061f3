#include "core/inject/PasteboardInjector.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "core/inject/InjectionError.hpp"
#include "core/inject/TerminalApplications.hpp"
#include "core/util/InterruptibleSleep.hpp"

namespace parlo {

void PasteboardInjector::insert(std::string_view text, std::stop_token stop) {
    const std::vector<PasteboardItem> saved = pasteboard_.snapshot();
    pasteboard_.clear();
    if (!pasteboard_.setString(text)) {
        throw InjectionError::pasteboardWriteFailed();
    }
    const std::optional<std::string> application = frontmostApplication_.currentBundleID();
    keyboard_.pastePress(application && TerminalApplications::contains(*application));
    const auto pressed = std::chrono::steady_clock::now();

    // The target asks for the clipboard's contents some time after the chord, and may ask more
    // than once; a stop request cuts the waits short but never skips the restore.
    using std::chrono::nanoseconds;
    if (sleepUnlessStopped(std::chrono::duration_cast<nanoseconds>(restoreDelay_), stop)) {
        const auto left = std::chrono::duration_cast<nanoseconds>(readDeadline_) -
                          (std::chrono::steady_clock::now() - pressed);
        pasteboard_.waitUntilTextRead(std::max(left, nanoseconds::zero()), stop);
    }
    pasteboard_.writeItems(saved);
}

}  // namespace parlo
