#ifndef PARLO_APP_QTPASTEBOARD_HPP
#define PARLO_APP_QTPASTEBOARD_HPP

#include <memory>

#include "core/inject/Pasteboard.hpp"
#include "core/inject/TextReads.hpp"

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
    // Reads are seen as the GUI thread serves them, so the wait happens on the calling thread;
    // called on the GUI thread it cannot wait and only tells whether the text was read.
    bool waitUntilTextRead(std::chrono::nanoseconds timeout, std::stop_token stop) override;

  private:
    std::shared_ptr<TextReads> reads_ = std::make_shared<TextReads>();
};

}  // namespace parlo

#endif
