#include "core/inject/PasteboardInjector.hpp"

#include <optional>
#include <string>

#include "core/inject/InjectionError.hpp"
#include "core/util/InterruptibleSleep.hpp"
#include "core/inject/TerminalApplications.hpp"

namespace parlo {

void PasteboardInjector::insert(std::string_view text, std::stop_token stop) {
    const std::vector<PasteboardItem> saved = pasteboard_.snapshot();
    pasteboard_.clear();
    if (!pasteboard_.setString(text)) {
        throw InjectionError::pasteboardWriteFailed();
    }
    const std::optional<std::string> application = frontmostApplication_.currentBundleID();
    keyboard_.pastePress(application && TerminalApplications::contains(*application));

    // The target asks for the clipboard's contents some time after the chord; a stop request
    // cuts the wait short but never skips the restore.
    sleepUnlessStopped(std::chrono::duration_cast<std::chrono::nanoseconds>(restoreDelay_), stop);
    pasteboard_.writeItems(saved);
}

}  // namespace parlo
