/*
 * Implements the General tab's stateless helpers from their arguments and the class constants
 * alone. They cover the opacity label and the slider-step conversions over the clamped
 * minimum-to-maximum range, the polish caption, and the lookup of popup durations among the fixed
 * choices. They also supply the warning text for each shortcut grab outcome.
 */
#include "core/view/GeneralTabModel.hpp"

#include <algorithm>
#include <cmath>

namespace parlo {

std::string GeneralTabModel::opacityLabel(double opacity) {
    const double shown = std::clamp(opacity, minimumOpacity, maximumOpacity);
    // Decimal values such as 0.29 are a hair below themselves in binary; they still read 29%.
    const auto percent = static_cast<int>(std::floor(shown * 100.0 + 1e-9));
    return "HUD opacity: " + std::to_string(percent) + "%";
}

int GeneralTabModel::opacityStep(double opacity) {
    // Maps the clamped opacity onto 0 to opacitySteps. With 800 steps over 0.2 to 1.0 each step is
    // 0.001, so 0.5 gives 0.3 / 0.8 × 800 = 300.
    const double fraction = (std::clamp(opacity, minimumOpacity, maximumOpacity) - minimumOpacity) /
                            (maximumOpacity - minimumOpacity);
    return static_cast<int>(std::lround(fraction * opacitySteps));
}

double GeneralTabModel::opacityAtStep(int step) {
    const int bounded = std::clamp(step, 0, opacitySteps);
    // This is the inverse of opacityStep: step 300 gives 0.2 + 0.8 × 300 / 800 = 0.5. The double
    // operand keeps the division out of integer arithmetic.
    return minimumOpacity + (maximumOpacity - minimumOpacity) * bounded / opacitySteps;
}

std::string GeneralTabModel::polishCaption(bool enabled) {
    if (enabled) {
        return "Removes filler words, fixes punctuation and capitalization, and applies the "
               "per-app shape (Shapes tab). Runs entirely on this computer.";
    }
    return "Off: Parlo inserts exactly what the speech engine heard \u2014 no AI editing and no "
           "cleanup.";
}

std::string GeneralTabModel::popupChoiceLabel(std::int64_t seconds) {
    return std::to_string(seconds) + " seconds";
}

std::optional<std::size_t> GeneralTabModel::popupChoiceIndex(std::int64_t seconds) {
    // The index follows the order of popupChoices, so 10 gives 3, and 12, which no choice has,
    // gives nullopt.
    const auto found = std::find(popupChoices.begin(), popupChoices.end(), seconds);
    if (found == popupChoices.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - popupChoices.begin());
}

std::optional<std::string> GeneralTabModel::shortcutWarning(GrabOutcome outcome) {
    switch (outcome) {
        case GrabOutcome::notGrabbed:
        case GrabOutcome::grabbed:
            return std::nullopt;
        case GrabOutcome::taken:
            return "Another application already uses this shortcut, so Parlo does not receive "
                   "it. Choose another one.";
        case GrabOutcome::unknownKey:
            return "This keyboard has no key for this shortcut. Choose another one.";
        case GrabOutcome::noDisplay:
            return "Parlo cannot receive shortcuts in this session. Bind \u201cparlo toggle\u201d "
                   "to a key in your desktop's keyboard settings instead.";
    }
    // Reached only for a value that none of the cases above matches.
    return std::nullopt;
}

}  // namespace parlo
