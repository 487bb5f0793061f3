#ifndef PARLO_CORE_VIEW_ONBOARDINGSTEPCONTENT_HPP
#define PARLO_CORE_VIEW_ONBOARDINGSTEPCONTENT_HPP

#include <optional>
#include <string>
#include <vector>

#include "core/view/OnboardingWizardModel.hpp"

namespace parlo {

// What one step of the first-run wizard says: its symbol (a freedesktop icon name), title and
// subtitle, the labelled lines it lists and a closing note. The controls a step holds are named by
// OnboardingControlTexts.
struct OnboardingStepContent {
    struct Line {
        std::string icon{};  // a freedesktop icon name; empty where `badge` numbers the line
        int badge = 0;       // 1, 2, 3: the line is a numbered step
        std::string text{};
        friend bool operator==(const Line&, const Line&) = default;
    };

    std::string icon{};
    std::string title{};
    std::string subtitle{};
    std::vector<Line> lines{};
    std::string note{};  // shown after the lines and controls; empty for none

    // nullopt for the permissions step, which shows the permissions screen instead.
    static std::optional<OnboardingStepContent> of(OnboardingWizardModel::Step step);
};

}  // namespace parlo

#endif
