#ifndef PARLO_CORE_VIEW_PRIVACYTABMODEL_HPP
#define PARLO_CORE_VIEW_PRIVACYTABMODEL_HPP

#include <cstddef>
#include <string>
#include <string_view>

#include "core/personalization/PersonalizationStore.hpp"

namespace parlo {

// What the Privacy tab says about the context each dictation carries and the history kept in
// memory, as plain text, so the wording is checked without a window.
class PrivacyTabModel {
  public:
    struct Counts {
        std::size_t terms = 0;
        std::size_t snippets = 0;
        friend bool operator==(const Counts&, const Counts&) = default;
    };

    // What a dictation would hand the editor now (so at most 50 snippets); a table that cannot
    // be read counts 0, since the tab never shows errors.
    static Counts read(PersonalizationStore& store);

    static std::string termsLine(std::size_t terms);
    static std::string snippetsLine(std::size_t snippets);
    static std::string shapeLine(std::string_view shapeName);
    // `kept` is the number of outputs in the tray menu's list.
    static std::string historyCaption(std::size_t kept);
};

}  // namespace parlo

#endif
