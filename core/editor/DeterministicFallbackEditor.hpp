#ifndef PARLO_CORE_EDITOR_DETERMINISTICFALLBACKEDITOR_HPP
#define PARLO_CORE_EDITOR_DETERMINISTICFALLBACKEDITOR_HPP

#include <string>
#include <string_view>

#include "core/editor/AIEditor.hpp"

namespace parlo {

// A rule-based editor for when no language model can be used, or its answer was rejected: drops
// filler words and stutters, capitalises the start and ends with punctuation. It ignores the shape
// and the personalization, and cannot rewrite or reshape. Stateless; usable from any thread.
class DeterministicFallbackEditor final : public AIEditor {
  public:
    std::string edit(const Transcript& transcript, const OutputShape& shape,
                     const Personalization& personalization) override;

  private:
    static std::string stripFillers(std::string_view text);
    static std::string collapseDuplicates(std::string_view text);
    static std::string capitalizeStart(std::string_view text);
    static std::string ensureTerminalPunctuation(std::string_view text);
};

}  // namespace parlo

#endif
