/*
 * Prepends an output to the recent list and trims it, always noting history, with no comparison
 * against the old list.
 */
#include "core/app/AppStateEdit.hpp"

namespace parlo {

void AppStateEdit::pushHistory(std::string output) {
    auto& history = values_.history;
    history.insert(history.begin(), std::move(output));
    if (history.size() > AppStateValues::historyLimit) {
        history.resize(AppStateValues::historyLimit);
    }
    changed_.push_back(AppProperty::history);
}

}  // namespace parlo
