#ifndef PARLO_CORE_VIEW_GENERALTABMODEL_HPP
#define PARLO_CORE_VIEW_GENERALTABMODEL_HPP

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/activation/GrabOutcome.hpp"
#include "core/app/DictationDelivery.hpp"
#include "core/app/DictationRun.hpp"
#include "core/app/RewriteFlows.hpp"

namespace parlo {

// The General tab's settings and the texts that follow their values, so they are checked
// without a window. The keys are the ones the dictation reads.
class GeneralTabModel {
  public:
    static constexpr std::string_view launchAtLoginKey = "launchAtLogin";
    static constexpr std::string_view hudOpacityKey = "hudOpacity";
    static constexpr std::string_view polishKey = DictationRun::polishKey;
    static constexpr std::string_view offerRewritesKey = RewriteFlows::offerKey;
    static constexpr std::string_view popupSecondsKey = RewriteFlows::secondsKey;
    static constexpr std::string_view editWindowKey = DictationDelivery::editWindowKey;

    static constexpr double defaultOpacity = 1.0;
    static constexpr double minimumOpacity = 0.2;
    static constexpr double maximumOpacity = 1.0;
    static constexpr bool defaultPolish = true;  // off only when the user turned it off
    static constexpr std::int64_t defaultPopupSeconds = RewriteFlows::defaultSeconds;
    static constexpr std::array<std::int64_t, 6> popupChoices{4, 6, 8, 10, 15, 20};

    // "HUD opacity: 85%": the whole percentage, cut off, of the opacity the indicator uses.
    static std::string opacityLabel(double opacity);
    // The slider moves in this many steps from the lowest to the highest opacity.
    static constexpr int opacitySteps = 800;
    static int opacityStep(double opacity);  // the nearest step; out-of-range values at the ends
    static double opacityAtStep(int step);

    // The note under the polish switch, which says what on and off do.
    static std::string polishCaption(bool enabled);

    // "6 seconds"
    static std::string popupChoiceLabel(std::int64_t seconds);
    // The position of `seconds` among the choices; nullopt for a value no choice has.
    static std::optional<std::size_t> popupChoiceIndex(std::int64_t seconds);

    // What to tell the user next to the shortcut recorder after the latest attempt to receive
    // the shortcut; nullopt when there is nothing wrong.
    static std::optional<std::string> shortcutWarning(GrabOutcome outcome);
};

}  // namespace parlo

#endif
