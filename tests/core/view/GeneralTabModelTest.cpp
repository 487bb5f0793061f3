// The General tab's texts that follow the settings' values, and the slider's steps.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/view/GeneralTabModel.hpp"

namespace parlo {
namespace {

TEST(GeneralTabModel, OpacityLabelIsTheWholePercentageCutOffWithinTheIndicatorsRange) {
    struct Case {
        double opacity;
        std::string label;
    };
    // Values below 0.2 show 20% and values above 1 show 100%, so the label is clamped to that
    // range before it is cut off. 0.29 must still read 29% even though 0.29 * 100 is slightly
    // below 29 in binary.
    const Case cases[] = {
        {1.0, "HUD opacity: 100%"},  {0.85, "HUD opacity: 85%"},
        {0.999, "HUD opacity: 99%"},  // cut off, not rounded
        {0.29, "HUD opacity: 29%"},   // 0.29 * 100 is 28.999… in binary
        {0.2, "HUD opacity: 20%"},   {0.05, "HUD opacity: 20%"},
        {1.7, "HUD opacity: 100%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GeneralTabModel::opacityLabel(c.opacity), c.label) << c.opacity;
    }
}

TEST(GeneralTabModel, EverySliderStepReadsBackAsItselfAndTheEndsAreTheRange) {
    // Each step converts to an opacity and back to the same step, for every step from 0 through
    // opacitySteps.
    for (int step = 0; step <= GeneralTabModel::opacitySteps; ++step) {
        ASSERT_EQ(GeneralTabModel::opacityStep(GeneralTabModel::opacityAtStep(step)), step);
    }
    // The first step is 0.2 and the last is 1.0, and 0.6, the middle of that range, maps to the
    // middle step.
    EXPECT_EQ(GeneralTabModel::opacityAtStep(0), 0.2);
    EXPECT_EQ(GeneralTabModel::opacityAtStep(GeneralTabModel::opacitySteps), 1.0);
    EXPECT_EQ(GeneralTabModel::opacityStep(0.6), GeneralTabModel::opacitySteps / 2);
    // Values outside the range clamp to the first or the last step.
    EXPECT_EQ(GeneralTabModel::opacityStep(0.0), 0);
    EXPECT_EQ(GeneralTabModel::opacityStep(3.0), GeneralTabModel::opacitySteps);
    // Every step the label shows is a percentage the slider can reach.
    EXPECT_EQ(GeneralTabModel::opacityLabel(GeneralTabModel::opacityAtStep(90)),
              "HUD opacity: 29%");
}

TEST(GeneralTabModel, PolishCaptionSaysWhatOnAndOffDo) {
    // Both captions are compared word for word, so any change to their wording has to be repeated
    // here.
    EXPECT_EQ(GeneralTabModel::polishCaption(true),
              "Removes filler words, fixes punctuation and capitalization, and applies the "
              "per-app shape (Shapes tab). Runs entirely on this computer.");
    EXPECT_EQ(GeneralTabModel::polishCaption(false),
              "Off: Parlo inserts exactly what the speech engine heard \u2014 no AI editing and "
              "no cleanup.");
}

TEST(GeneralTabModel, PopupChoicesAreLabelledInSecondsAndOtherValuesHaveNone) {
    std::vector<std::string> labels;
    // popupChoices holds seconds, and each label is the number followed by "seconds".
    for (const auto seconds : GeneralTabModel::popupChoices) {
        labels.push_back(GeneralTabModel::popupChoiceLabel(seconds));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"4 seconds", "6 seconds", "8 seconds", "10 seconds",
                                                "15 seconds", "20 seconds"}));
    // The default, 6 seconds, is the second choice, and a value that is not offered has no index.
    EXPECT_EQ(GeneralTabModel::popupChoiceIndex(GeneralTabModel::defaultPopupSeconds), 1u);
    EXPECT_EQ(GeneralTabModel::popupChoiceIndex(20), 5u);
    EXPECT_EQ(GeneralTabModel::popupChoiceIndex(7), std::nullopt);
}

TEST(GeneralTabModel, OnlyAShortcutThatCannotBeReceivedIsWarnedAbout) {
    // grabbed and notGrabbed give no warning. taken, unknownKey and noDisplay each give a text,
    // which is checked only for one key phrase.
    EXPECT_EQ(GeneralTabModel::shortcutWarning(GrabOutcome::grabbed), std::nullopt);
    EXPECT_EQ(GeneralTabModel::shortcutWarning(GrabOutcome::notGrabbed), std::nullopt);
    const auto taken = GeneralTabModel::shortcutWarning(GrabOutcome::taken);
    ASSERT_TRUE(taken.has_value());
    EXPECT_NE(taken->find("Another application already uses this shortcut"), std::string::npos);
    const auto noKey = GeneralTabModel::shortcutWarning(GrabOutcome::unknownKey);
    ASSERT_TRUE(noKey.has_value());
    EXPECT_NE(noKey->find("no key"), std::string::npos);
    // Without a display, the way out is the remote-control command.
    const auto noDisplay = GeneralTabModel::shortcutWarning(GrabOutcome::noDisplay);
    ASSERT_TRUE(noDisplay.has_value());
    EXPECT_NE(noDisplay->find("parlo toggle"), std::string::npos);
}

}  // namespace
}  // namespace parlo
