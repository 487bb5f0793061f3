// The first-run wizard without a window: its steps in order, the buttons and dots of each, where
// the window goes, whether it shows at launch, and what each step says.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app/SpeechEngines.hpp"
#include "core/util/CapturingLogger.hpp"
#include "core/view/OnboardingControlTexts.hpp"
#include "core/view/OnboardingStepContent.hpp"
#include "core/view/OnboardingWizardModel.hpp"
#include "core/view/SpeechSettingsModel.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using Model = OnboardingWizardModel;
using Step = Model::Step;
using Button = Model::Button;

// The loop walks next() from welcome until it returns nullopt. At each hop, previous() must lead
// back to where it came from, so the order agrees in both directions.
TEST(OnboardingWizardModel, StepsRunFromWelcomeToDoneWithRawValuesZeroToEleven) {
    ASSERT_EQ(Model::allSteps.size(), 12U);
    for (std::size_t i = 0; i < Model::allSteps.size(); ++i) {
        EXPECT_EQ(Model::rawValue(Model::allSteps[i]), static_cast<int>(i));
    }
    EXPECT_EQ(Model::allSteps.front(), Step::welcome);
    EXPECT_EQ(Model::allSteps[8], Step::permissions);
    EXPECT_EQ(Model::allSteps.back(), Step::done);

    // Next from welcome reaches done in eleven steps, Back returns the same way.
    Step step = Step::welcome;
    std::vector<Step> visited{step};
    // Only done may end the walk, so the visited list must equal allSteps exactly.
    while (const auto following = Model::next(step)) {
        EXPECT_EQ(Model::previous(*following), step);
        step = *following;
        visited.push_back(step);
    }
    EXPECT_EQ(visited, std::vector<Step>(Model::allSteps.begin(), Model::allSteps.end()));
    EXPECT_EQ(Model::previous(Step::welcome), std::nullopt);
    // history is the last step before done.
    EXPECT_EQ(Model::next(Step::history), Step::done);
}

TEST(OnboardingWizardModel, ButtonsAndTheDefaultOfEachStep) {
    struct Case {
        Step step;
        std::vector<Button> buttons;
        Button defaultButton;
    };
    // welcome has no Back, matching previous(welcome) being nullopt. done swaps Skip and Next for
    // Finish.
    const Case cases[] = {
        {Step::welcome, {Button::skip, Button::next}, Button::next},
        {Step::howItWorks, {Button::back, Button::skip, Button::next}, Button::next},
        {Step::permissions, {Button::back, Button::skip, Button::next}, Button::next},
        {Step::history, {Button::back, Button::skip, Button::next}, Button::next},
        {Step::done, {Button::back, Button::finish}, Button::finish},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Model::buttons(c.step), c.buttons) << Model::rawValue(c.step);
        EXPECT_EQ(Model::defaultButton(c.step), c.defaultButton) << Model::rawValue(c.step);
    }
    // Every step but welcome and done has the same three.
    for (const Step step : Model::allSteps) {
        if (step != Step::welcome && step != Step::done) {
            EXPECT_EQ(Model::buttons(step).size(), 3U) << Model::rawValue(step);
        }
    }
    // Exact labels, since they appear on the buttons as written.
    EXPECT_EQ(Model::label(Button::back), "Back");
    EXPECT_EQ(Model::label(Button::skip), "Skip setup");
    EXPECT_EQ(Model::label(Button::next), "Next");
    EXPECT_EQ(Model::label(Button::finish), "Finish & Restart");
}

TEST(OnboardingWizardModel, DotsAreAccentUpToAndIncludingTheCurrentStep) {
    struct Case {
        Step step;
        int accent;
    };
    const Case cases[] = {
        {Step::welcome, 1}, {Step::engine, 4}, {Step::permissions, 9}, {Step::done, 12}};
    for (const Case& c : cases) {
        const auto dots = Model::dots(c.step);
        // The accent ones come first, then only faint ones.
        const auto firstFaint = std::find(dots.begin(), dots.end(), Model::Dot::faint);
        EXPECT_EQ(firstFaint - dots.begin(), c.accent) << Model::rawValue(c.step);
        EXPECT_TRUE(std::all_of(firstFaint, dots.end(),
                                [](Model::Dot dot) { return dot == Model::Dot::faint; }));
    }
}

TEST(OnboardingWizardModel, ShowsAtLaunchUntilFinishedOrSkipped) {
    test::TempDir dir;
    CapturingLogger logger;
    // A real settings file in a temporary directory, so shouldShow reads values as they are
    // stored.
    UserDefaults settings(dir / "defaults.json", logger);
    struct Case {
        std::optional<bool> completed;
        std::optional<bool> optedOut;
        bool shows;
    };
    // nullopt means the key is absent. The wizard shows only when neither flag is stored as true;
    // false and absent behave the same.
    const Case cases[] = {
        {std::nullopt, std::nullopt, true}, {false, false, true}, {true, std::nullopt, false},
        {std::nullopt, true, false},        {false, true, false}, {true, true, false},
    };
    for (const Case& c : cases) {
        // Every case writes or removes both keys because all cases share one settings object.
        // Without this, an earlier case's flags would leak into the next.
        for (const auto& [key, value] : {std::pair{Model::completedKey, c.completed},
                                         std::pair{Model::optedOutKey, c.optedOut}}) {
            if (value) {
                settings.set(key, *value);
            } else {
                settings.remove(key);
            }
        }
        EXPECT_EQ(Model::shouldShow(settings), c.shows)
            << c.completed.value_or(false) << c.optedOut.value_or(false);
    }
    // A flag of another type is not a finished wizard.
    settings.remove(Model::optedOutKey);
    // Only a stored boolean counts as finished; the string "true" does not.
    settings.set(Model::completedKey, "true");
    EXPECT_TRUE(Model::shouldShow(settings));
}

TEST(OnboardingWizardModel, WindowSitsAMarginFromTheRightEdgeCentredVertically) {
    // Both origins fit a window 700 tall: y = (1080 − 700) / 2 = 190, and with the area starting
    // at 32, y = 32 + (1048 − 700) / 2 = 206. Both areas end at x 1920, so x stays at 1336.
    EXPECT_EQ(Model::windowOrigin({0, 0, 1920, 1080}), (ScreenPoint{1336, 190}));
    // A panel on the left and at the top narrows the available area.
    EXPECT_EQ(Model::windowOrigin({64, 32, 1856, 1048}), (ScreenPoint{1336, 206}));
}

TEST(OnboardingStepContent, EveryStepButPermissionsHasASymbolTitleAndSubtitle) {
    std::set<std::string> titles;
    for (const Step step : Model::allSteps) {
        const auto content = OnboardingStepContent::of(step);
        // permissions has no entry here and is the only step skipped.
        if (step == Step::permissions) {
            EXPECT_FALSE(content.has_value());
            continue;
        }
        ASSERT_TRUE(content.has_value()) << Model::rawValue(step);
        EXPECT_FALSE(content->icon.empty()) << content->title;
        EXPECT_FALSE(content->subtitle.empty()) << content->title;
        // set::insert returns false for a repeat, so a second step with the same title fails here.
        EXPECT_TRUE(titles.insert(content->title).second) << content->title;
    }
    EXPECT_EQ(OnboardingStepContent::of(Step::welcome)->title, "Welcome to Parlo");
    EXPECT_EQ(OnboardingStepContent::of(Step::done)->title, "You're all set");
}

TEST(OnboardingStepContent, TheLinesOfHowItWorksAndAppShapes) {
    using Line = OnboardingStepContent::Line;
    // The expected lines give each entry an empty first field.
    EXPECT_EQ(OnboardingStepContent::of(Step::howItWorks)->lines,
              (std::vector<Line>{{"", 1, "Press your shortcut"},
                                 {"", 2, "Speak naturally"},
                                 {"", 3, "Press Esc — your text appears"}}));
    const auto shapes = OnboardingStepContent::of(Step::appShapes);
    ASSERT_EQ(shapes->lines.size(), 5U);
    EXPECT_EQ(shapes->lines[0].text,
              "Email (Thunderbird, Evolution) — greeting, paragraphs, a sign-off");
    EXPECT_EQ(shapes->lines[1].text, "Chat (Slack, Element) — short, casual, no sign-off");
    for (const Line& line : shapes->lines) {
        EXPECT_FALSE(line.icon.empty()) << line.text;
    }
    EXPECT_EQ(shapes->note,
              "Parlo picks the shape automatically. You can override it per app, or force a "
              "one-off shape from the tray menu, in Settings → Shapes.");
}

TEST(OnboardingStepContent, TextsNameThisDesktopsThings) {
    const std::vector<std::string> foreign{"Mac",      "Apple", "Keychain",        "menu bar",
                                           "⌘",        "⌃",     "Mail,",           "Outlook",
                                           "Messages", "macOS", "foundation model"};
    // Gathers every user-facing string: the engine notes, the advanced polish text, the engine
    // labels, and each step's title, subtitle, note and lines.
    std::vector<std::string> texts{OnboardingControlTexts::engineNote("system"),
                                   OnboardingControlTexts::engineNote("whisper"),
                                   std::string(OnboardingControlTexts::polishAdvanced)};
    for (const auto& choice : OnboardingControlTexts::engines()) {
        texts.push_back(choice.label);
    }
    for (const Step step : Model::allSteps) {
        if (const auto content = OnboardingStepContent::of(step)) {
            texts.insert(texts.end(), {content->title, content->subtitle, content->note});
            for (const auto& line : content->lines) {
                texts.push_back(line.text);
            }
        }
    }
    for (const std::string& text : texts) {
        // No word tied to another desktop platform may appear in any of them.
        for (const std::string& word : foreign) {
            EXPECT_EQ(text.find(word), std::string::npos) << word << " in: " << text;
        }
    }
    // The texts must name this desktop's equivalents: the shortcut, the keyring and the tray.
    EXPECT_NE(OnboardingStepContent::of(Step::hotkey)->subtitle.find("Ctrl+Super+R"),
              std::string::npos);
    EXPECT_NE(OnboardingStepContent::of(Step::history)->subtitle.find("system keyring"),
              std::string::npos);
    EXPECT_NE(OnboardingStepContent::of(Step::startAtLogin)->subtitle.find("system tray"),
              std::string::npos);
    // The polish step says where the model comes from and what happens without one.
    const std::string polish = OnboardingStepContent::of(Step::aiPolish)->subtitle;
    EXPECT_NE(polish.find("Ollama"), std::string::npos);
    EXPECT_NE(polish.find("rule-based cleaner"), std::string::npos);
}

TEST(OnboardingControlTexts, EngineChoicesAreTheSettingsValuesWithANoteForEach) {
    const auto engines = OnboardingControlTexts::engines();
    ASSERT_EQ(engines.size(), 2U);
    // Choice values must equal the settings constants, so a choice made here is the value the
    // Speech settings read.
    EXPECT_EQ(engines[0].value, SpeechEngines::systemValue);
    EXPECT_EQ(engines[0].label, "PocketSphinx (recommended)");
    EXPECT_EQ(engines[1].value, SpeechEngines::whisperValue);
    EXPECT_NE(engines[1].label.find("Whisper"), std::string::npos);
    EXPECT_EQ(OnboardingControlTexts::engineNote("system"),
              "Uses the speech model of the pocketsphinx-en-us package — no download needed.");
    const std::string whisper = OnboardingControlTexts::engineNote("whisper");
    EXPECT_NE(whisper.find("first time you dictate"), std::string::npos);

    // The size named is that of the default model's file, as the Speech tab labels it.
    const auto models = SpeechSettingsModel::whisperModels();
    const auto defaultModel = std::find_if(models.begin(), models.end(), [](const auto& model) {
        return model.value == SpeechEngines::defaultWhisperModel;
    });
    ASSERT_NE(defaultModel, models.end());
    const std::string size = "574 MB";
    EXPECT_NE(defaultModel->label.find(size), std::string::npos) << defaultModel->label;
    EXPECT_NE(whisper.find(size), std::string::npos);
    EXPECT_NE(engines[1].label.find(size), std::string::npos);
}

TEST(OnboardingControlTexts, PolishCaptionShowsWhatOnAndOffDo) {
    // Exact strings, typographic quotes and arrow included.
    EXPECT_EQ(OnboardingControlTexts::polishCaption(true),
              "On: “um, so like send it tomorrow” → “Send it tomorrow.”");
    EXPECT_EQ(OnboardingControlTexts::polishCaption(false),
              "Off: Parlo inserts exactly what you said, word for word — no AI, no cleanup.");
}

}  // namespace
}  // namespace parlo
