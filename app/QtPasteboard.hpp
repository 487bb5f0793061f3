#ifndef PARLO_APP_QTPASTEBOARD_HPP
#define PARLO_APP_QTPASTEBOARD_HPP

#include "core/inject/Pasteboard.hpp"

namespace parlo {

// The desktop clipboard (the CLIPBOARD selection on X11) through QClipboard. Callable from any
// thread: each call runs on the GUI thread and waits there, so that thread must be running its
// event loop (or be the caller). Without a Qt application, the clipboard reads as empty and takes
// nothing.
class QtPasteboard final : public Pasteboard {
  public:
    // The representations are the clipboard's MIME types.
    std::vector<PasteboardItem> snapshot() override;
    void clear() override;
    bool setString(std::string_view text) override;
    // The clipboard holds one item; representations of later items that the first one does not
    // have are added to it.
    void writeItems(const std::vector<PasteboardItem>& items) override;
};

}  // namespace parlo

#endif
