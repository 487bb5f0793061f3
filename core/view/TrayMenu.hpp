#ifndef PARLO_CORE_VIEW_TRAYMENU_HPP
#define PARLO_CORE_VIEW_TRAYMENU_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/AppStateValues.hpp"
#include "core/view/MenuRow.hpp"

namespace parlo {

// The rows of the tray menu for one moment of the application state. The menu holds no state of
// its own: it is built again from these rows whenever a value it shows changes.
class TrayMenu {
  public:
    struct Inputs {
        AppStateValues values;
        bool whisperSelected = false;     // the `sttEngine` setting
        bool canCheckForUpdates = false;  // an updater is ready to check
    };

    // A recent output is shown on at most this many lines of this many characters.
    static constexpr std::size_t previewLines = 2;
    static constexpr std::size_t previewColumns = 50;

    static std::vector<MenuRow> rows(const Inputs& inputs);

    // `text` wrapped at spaces into at most `previewLines` lines joined by '\n', with "…" where it
    // was cut.
    static std::string preview(std::string_view text);
};

}  // namespace parlo

#endif
