#ifndef PARLO_CORE_VIEW_HELPCONTENT_HPP
#define PARLO_CORE_VIEW_HELPCONTENT_HPP

#include <string>
#include <string_view>
#include <vector>

namespace parlo {

// The Help tab's text: a title, then sections of a heading and bullet lines. Kept as data so the
// tab only lays it out.
class HelpContent {
  public:
    struct Section {
        std::string heading;
        std::vector<std::string> bullets;
    };

    static constexpr std::string_view title = "Parlo — Help";
    // The name the tray menu's engine choice gives the Whisper engine; the help line about that
    // engine starts with it.
    static constexpr std::string_view whisperEngineName = "Whisper";

    static std::vector<Section> sections();
};

}  // namespace parlo

#endif
