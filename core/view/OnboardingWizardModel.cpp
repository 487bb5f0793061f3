/*
 * Derives the wizard's navigation from each step's position in allSteps: the next and previous
 * step, the buttons and their labels, the progress dots, whether to show at launch and where the
 * window sits. Every function is static and keeps no state.
 */
#include "core/view/OnboardingWizardModel.hpp"

namespace parlo {

std::optional<OnboardingWizardModel::Step> OnboardingWizardModel::next(Step step) {
    // Relies on each enumerator's value equalling its index in allSteps; after done (11) the index
    // 12 is past the end, so nullopt is returned.
    const auto raw = static_cast<std::size_t>(rawValue(step)) + 1;
    if (raw >= allSteps.size()) {
        return std::nullopt;
    }
    return allSteps[raw];
}

std::optional<OnboardingWizardModel::Step> OnboardingWizardModel::previous(Step step) {
    // welcome is index 0; checking it first keeps the subtraction below from wrapping to a huge
    // unsigned index.
    if (step == Step::welcome) {
        return std::nullopt;
    }
    return allSteps[static_cast<std::size_t>(rawValue(step)) - 1];
}

std::vector<OnboardingWizardModel::Button> OnboardingWizardModel::buttons(Step step) {
    std::vector<Button> shown;
    if (previous(step)) {
        shown.push_back(Button::back);
    }
    if (step == Step::done) {
        shown.push_back(Button::finish);
    } else {
        shown.push_back(Button::skip);
        shown.push_back(Button::next);
    }
    return shown;
}

OnboardingWizardModel::Button OnboardingWizardModel::defaultButton(Step step) {
    return step == Step::done ? Button::finish : Button::next;
}

std::string_view OnboardingWizardModel::label(Button button) {
    switch (button) {
        case Button::back:
            return "Back";
        case Button::skip:
            return "Skip setup";
        case Button::next:
            return "Next";
        case Button::finish:
            return "Finish & Restart";
    }
    return {};
}

std::array<OnboardingWizardModel::Dot, OnboardingWizardModel::allSteps.size()>
OnboardingWizardModel::dots(Step current) {
    std::array<Dot, allSteps.size()> shown{};
    for (const Step step : allSteps) {
        // For current = engine (3), dots 0 to 3 are accent and 4 to 11 faint.
        shown[static_cast<std::size_t>(rawValue(step))] =
            rawValue(step) <= rawValue(current) ? Dot::accent : Dot::faint;
    }
    return shown;
}

bool OnboardingWizardModel::shouldShow(const UserDefaults& settings) {
    return !settings.boolean(optedOutKey) && !settings.boolean(completedKey);
}

ScreenPoint OnboardingWizardModel::windowOrigin(const ScreenRect& available) {
    // With an available area at x 0, y 0, 1920 by 1080: x = 1920 − 560 − 24 = 1336, y = (1080 −
    // 700) / 2 = 190.
    return {available.x + available.width - windowSize.width - windowRightMargin,
            available.y + (available.height - windowSize.height) / 2};
}

}  // namespace parlo
