#ifndef PARLO_CORE_VIEW_ONBOARDINGWIZARDMODEL_HPP
#define PARLO_CORE_VIEW_ONBOARDINGWIZARDMODEL_HPP

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "core/settings/UserDefaults.hpp"
#include "core/view/ScreenGeometry.hpp"

namespace parlo {

// The first-run wizard's order of steps, its buttons and progress dots, where its window goes
// and whether it shows at launch. The window only lays this out.
class OnboardingWizardModel {
  public:
    enum class Step : int {
        welcome = 0,
        howItWorks,
        hotkey,
        engine,
        aiPolish,
        startAtLogin,
        appShapes,
        personalization,
        permissions,
        microphone,
        history,
        done,
    };
    static constexpr std::array<Step, 12> allSteps{
        Step::welcome,     Step::howItWorks,   Step::hotkey,    Step::engine,
        Step::aiPolish,    Step::startAtLogin, Step::appShapes, Step::personalization,
        Step::permissions, Step::microphone,   Step::history,   Step::done};

    enum class Button { back, skip, next, finish };
    enum class Dot { accent, faint };

    // "Finish & Restart" sets the first, "Skip setup" the second; either keeps the wizard away
    // at later launches.
    static constexpr std::string_view completedKey = "onboardingCompleted";
    static constexpr std::string_view optedOutKey = "onboardingOptedOut";

    static constexpr ScreenSize windowSize{560, 700};
    static constexpr int windowRightMargin = 24;

    static constexpr int rawValue(Step step) { return static_cast<int>(step); }
    static std::optional<Step> next(Step step);
    static std::optional<Step> previous(Step step);

    // The navigation bar's buttons from left to right, and the one Return presses.
    static std::vector<Button> buttons(Step step);
    static Button defaultButton(Step step);
    static std::string_view label(Button button);

    // One dot per step in order: accent up to and including `current`, faint after it.
    static std::array<Dot, allSteps.size()> dots(Step current);

    // Whether the wizard shows at launch: not once the user finished or skipped it.
    static bool shouldShow(const UserDefaults& settings);

    // The window's top-left corner: its right edge a margin inside the screen's available area,
    // centred vertically on it.
    static ScreenPoint windowOrigin(const ScreenRect& available);
};

}  // namespace parlo

#endif
