#ifndef PARLO_CORE_APP_EDITWINDOW_HPP
#define PARLO_CORE_APP_EDITWINDOW_HPP

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/rewrite/RewriteAction.hpp"
#include "core/shape/OutputShape.hpp"

namespace parlo {

// The window that receives a dictation instead of the cursor, when the user asked for it.
// Implemented by the application; callable from any thread.
class EditWindow {
  public:
    // Both block while the language model works (call them off the GUI thread); nullopt means the
    // operation failed.
    using Rewrite = std::function<std::optional<std::string>(std::string_view, RewriteAction)>;
    using Reshape = std::function<std::optional<std::string>(std::string_view, const OutputShape&)>;

    virtual ~EditWindow() = default;

    // Shows the text (replacing what the window held) and brings the window to the front.
    virtual void present(std::string_view text, const std::vector<OutputShape>& shapes,
                         bool aiAvailable, Rewrite rewrite, Reshape reshape) = 0;
};

}  // namespace parlo

#endif
