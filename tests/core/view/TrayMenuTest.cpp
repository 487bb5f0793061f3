// The tray menu as data: which rows a given state shows, and what they do.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/app/AppStateEdit.hpp"
#include "core/view/ModelStatusLine.hpp"
#include "core/view/TrayIcon.hpp"
#include "core/view/TrayMenu.hpp"

namespace parlo {
namespace {

using ::testing::ElementsAre;

// A state with everything granted and nothing dictated yet.
TrayMenu::Inputs settled() {
    // The state has a last shape, which gives the "Shape: Generic" row. Two available shapes fill
    // the force and reshape submenus.
    TrayMenu::Inputs inputs;
    inputs.values.hotkeyActive = true;
    inputs.values.dictationShortcutSet = true;
    inputs.values.modelReady = true;
    inputs.values.lastShape = {"generic", "Generic", "", true};
    inputs.values.availableShapes = {{"email", "Email", "", true}, {"list", "List", "", true}};
    return inputs;
}

// The top-level rows as their titles, a separator as "---".
std::vector<std::string> titles(const std::vector<MenuRow>& rows) {
    // Only top-level rows are listed. Children are read separately through row.children.
    std::vector<std::string> out;
    for (const MenuRow& row : rows) {
        out.push_back(row.kind == MenuRow::Kind::separator ? "---" : row.title);
    }
    return out;
}

// The first row with the title is returned. A missing title throws, so the test fails instead of
// reading past the list. The result refers into rows, so callers copy it when rows is a temporary.
const MenuRow& rowTitled(const std::vector<MenuRow>& rows, std::string_view title) {
    for (const MenuRow& row : rows) {
        if (row.title == title) {
            return row;
        }
    }
    throw std::runtime_error("no row " + std::string(title));
}

TEST(TrayMenu, ASettledStateShowsTheStatusLinesAndTheFixedEntries) {
    const auto rows = TrayMenu::rows(settled());
    EXPECT_THAT(titles(rows),
                ElementsAre("Parlo", "---", "Status: Idle", "Shape: Generic", "Force next shape →",
                            "STT engine: PocketSphinx", "---", "Transcribe a file…",
                            "Check for Updates…", "Settings…", "---", "Quit"));
    // The title row is plain text, not a command.
    EXPECT_EQ(rows[0].kind, MenuRow::Kind::text);
    EXPECT_EQ(rowTitled(rows, "Settings…").shortcut, "Ctrl+,");
    // "Settings…" opens with no tab, so the last tab is kept, while "Transcribe a file…" opens the
    // transcribe tab.
    EXPECT_EQ(rowTitled(rows, "Settings…").command.value,
              MenuCommand::Value(MenuCommand::OpenSettings{}));
    EXPECT_EQ(rowTitled(rows, "Quit").shortcut, "Ctrl+Q");
    EXPECT_EQ(rowTitled(rows, "Transcribe a file…").command.value,
              MenuCommand::Value(MenuCommand::OpenSettings{SettingsTab::transcribe}));
    EXPECT_FALSE(rowTitled(rows, "Check for Updates…").enabled);  // no updater yet
}

TEST(TrayMenu, MissingPermissionsAndShortcutPutWarningsFirst) {
    TrayMenu::Inputs inputs = settled();
    inputs.values.hotkeyActive = false;
    inputs.values.accessibilityTrusted = false;
    inputs.values.dictationShortcutSet = false;
    const auto rows = TrayMenu::rows(inputs);
    const auto names = titles(rows);
    // Each warning is followed by a separator except the last, which leads straight into the
    // status line. That puts the warnings at rows 2, 4 and 6.
    EXPECT_THAT(std::vector(names.begin(), names.begin() + 8),
                ElementsAre("Parlo", "---", "⚠ Permissions needed — open onboarding", "---",
                            "⚠ Can't paste — fix Accessibility…", "---",
                            "⚠ No dictation shortcut — set one…", "Status: Idle"));
    // Each warning opens where it can be acted on: onboarding for permissions, the permissions tab
    // for pasting and the general tab for the shortcut.
    EXPECT_EQ(rows[2].command.value, MenuCommand::Value(MenuCommand::ShowOnboarding{}));
    EXPECT_EQ(rows[4].command.value,
              MenuCommand::Value(MenuCommand::OpenSettings{SettingsTab::permissions}));
    EXPECT_EQ(rows[6].command.value,
              MenuCommand::Value(MenuCommand::OpenSettings{SettingsTab::general}));
}

TEST(TrayMenu, ForceNextShapeOffersAutoThenEveryShape) {
    const MenuRow force = rowTitled(TrayMenu::rows(settled()), "Force next shape →");
    // "Auto (default)" always leads and carries no shape. The available shapes follow in their
    // given order.
    EXPECT_THAT(titles(force.children), ElementsAre("Auto (default)", "Email", "List"));
    EXPECT_EQ(force.children[0].command.value,
              MenuCommand::Value(MenuCommand::ForceNextShape{std::nullopt}));
    // Child 2 is "List", the second available shape.
    EXPECT_EQ(force.children[2].command.value,
              MenuCommand::Value(MenuCommand::ForceNextShape{settled().values.availableShapes[1]}));
}

TEST(TrayMenu, TheEngineToggleNamesAndChecksTheSelectedEngine) {
    for (const bool whisper : {false, true}) {
        TrayMenu::Inputs inputs = settled();
        inputs.whisperSelected = whisper;
        // The parent row's title names the selected engine.
        const MenuRow toggle = rowTitled(
            TrayMenu::rows(inputs), whisper ? "STT engine: Whisper" : "STT engine: PocketSphinx");
        // The children keep a fixed order, PocketSphinx then Whisper, with exactly one checked.
        // They send the same values engineValue accepts.
        ASSERT_THAT(titles(toggle.children), ElementsAre("PocketSphinx", "Whisper"));
        EXPECT_EQ(toggle.children[0].checked, !whisper);
        EXPECT_EQ(toggle.children[1].checked, whisper);
        EXPECT_EQ(toggle.children[1].command.value,
                  MenuCommand::Value(MenuCommand::ChooseEngine{"whisper"}));
        EXPECT_EQ(toggle.children[0].command.value,
                  MenuCommand::Value(MenuCommand::ChooseEngine{"system"}));
    }
}

TEST(TrayMenu, RewritesNeedALanguageModelAndADeliveredDictation) {
    struct Case {
        bool aiAvailable;
        std::optional<std::string> lastOutput;
        bool shown;
    };
    // The rewrite row needs both a language model and a non-empty last output. A missing output
    // and an empty one both hide it.
    for (const Case& c : {Case{true, "Hello there", true}, Case{false, "Hello there", false},
                          Case{true, std::nullopt, false}, Case{true, "", false}}) {
        TrayMenu::Inputs inputs = settled();
        inputs.values.aiAvailable = c.aiAvailable;
        inputs.values.lastOutput = c.lastOutput;
        const auto names = titles(TrayMenu::rows(inputs));
        EXPECT_EQ(std::count(names.begin(), names.end(), "Rewrite last dictation →"),
                  c.shown ? 1 : 0);
    }
    TrayMenu::Inputs inputs = settled();
    inputs.values.aiAvailable = true;
    inputs.values.lastOutput = "Hello there";
    const MenuRow rewrite = rowTitled(TrayMenu::rows(inputs), "Rewrite last dictation →");
    // The rewrite row holds seven rewrite actions, a separator, then a "Reshape as →" submenu
    // listing the available shapes.
    EXPECT_THAT(titles(rewrite.children),
                ElementsAre("Shorter", "Longer", "Bulleted list", "Summarize", "More formal",
                            "More casual", "Fix grammar", "---", "Reshape as →"));
    EXPECT_EQ(rewrite.children[0].command.value,
              MenuCommand::Value(MenuCommand::RewriteLast{RewriteAction::shorter}));
    EXPECT_THAT(titles(rewrite.children.back().children), ElementsAre("Email", "List"));
    EXPECT_EQ(rewrite.children.back().children[0].command.value,
              MenuCommand::Value(MenuCommand::ReshapeLast{inputs.values.availableShapes[0]}));
}

TEST(TrayMenu, RecentOutputsComeNewestFirstWithClearHistory) {
    TrayMenu::Inputs inputs = settled();
    AppStateEdit edit(inputs.values);
    // Six outputs are pushed, oldest first.
    for (const char* output : {"one", "two", "three", "four", "five", "six"}) {
        edit.pushHistory(output);
    }
    const auto names = titles(TrayMenu::rows(inputs));
    const auto first = std::find(names.begin(), names.end(), "six");
    ASSERT_NE(first, names.end());
    // The recent list is set off by a separator and shown newest first. After "two" comes "Clear
    // history", so the oldest, "one", is not listed.
    EXPECT_EQ(*(first - 1), "---");
    EXPECT_THAT(std::vector(first, first + 6),
                ElementsAre("six", "five", "four", "three", "two", "Clear history"));
}

TEST(TrayMenu, APreviewWrapsAtSpacesIntoTwoLines) {
    // A word of exactly previewColumns characters fills one line.
    const std::string full(TrayMenu::previewColumns, 'a');
    struct Case {
        std::string text;
        std::string preview;
    };
    // Whitespace runs, newlines included, collapse to one space and are trimmed. Text wraps at a
    // space when the next word would pass the line width. Anything beyond two lines is cut with
    // "…". The last case wraps, so 61 characters are more than one line.
    for (const Case& c : {
             Case{"Short text", "Short text"},
             Case{"  spaced\n\nout  ", "spaced out"},
             Case{full + " tail", full + "\ntail"},
             Case{full + " " + full + " " + full, full + "\n" + full + "…"},
             Case{full + "bbb", full + "…"},  // one word longer than a line is cut
             Case{std::string(20, 'x') + " " + std::string(40, 'y'),
                  std::string(20, 'x') + "\n" + std::string(40, 'y')},
         }) {
        EXPECT_EQ(TrayMenu::preview(c.text), c.preview) << c.text;
    }
    // Characters count, not bytes: a line of two-byte letters still fits on one line.
    std::string accents;
    // Each "é" is two UTF-8 bytes, so a byte count would make this line overflow.
    for (std::size_t i = 0; i < TrayMenu::previewColumns; ++i) {
        accents += "é";
    }
    EXPECT_EQ(TrayMenu::preview(accents), accents);
}

TEST(TrayMenu, TheModelStatusLineFollowsReadinessAndProgress) {
    struct Case {
        bool ready;
        std::optional<double> progress;
        bool whisper;
        std::string line;
    };
    // When ready, the line is empty whatever the progress. Progress is shown as a rounded percent
    // (0.426 → 43%). With no progress, the text depends on whether Whisper is selected.
    for (const Case& c : {
             Case{true, 0.5, true, ""},
             Case{false, 0.426, true, "Downloading model… 43%"},
             Case{false, 0.0, false, "Downloading model… 0%"},
             Case{false, std::nullopt, true, "The Whisper model downloads on first use"},
             Case{false, std::nullopt, false, "Preparing speech model…"},
         }) {
        EXPECT_EQ(modelStatusLine(c.ready, c.progress, c.whisper), c.line);
    }
    TrayMenu::Inputs inputs = settled();
    inputs.values.modelReady = false;
    inputs.values.modelProgress = 0.426;
    const auto names = titles(TrayMenu::rows(inputs));
    // In the menu the model line sits between the status and shape rows, and only while it is
    // non-empty.
    EXPECT_THAT(std::vector(names.begin() + 2, names.begin() + 5),
                ElementsAre("Status: Idle", "Downloading model… 43%", "Shape: Generic"));
}

TEST(TrayIcon, TheFirstMatchingConditionChoosesTheIcon) {
    struct Case {
        bool trusted;
        bool micDenied;
        std::string status;
        TrayIcon icon;
    };
    // The conditions are checked in order. Missing accessibility trust wins even over a denied
    // microphone while recording. A denied microphone comes next, then a status of exactly
    // "Recording". Any other status, "Transcribing" included, shows idle.
    for (const Case& c : {
             Case{false, true, "Recording", TrayIcon::warning},
             Case{true, true, "Recording", TrayIcon::microphoneOff},
             Case{true, false, "Recording", TrayIcon::recording},
             Case{true, false, "Transcribing", TrayIcon::idle},
             Case{true, false, "Idle", TrayIcon::idle},
         }) {
        AppStateValues values;
        values.accessibilityTrusted = c.trusted;
        values.micDenied = c.micDenied;
        values.status = c.status;
        EXPECT_EQ(trayIconFor(values), c.icon) << c.status;
    }
    // The icons map to standard theme icon names.
    EXPECT_EQ(themeIconName(TrayIcon::warning), "dialog-warning");
    EXPECT_EQ(themeIconName(TrayIcon::idle), "audio-input-microphone");
}

}  // namespace
}  // namespace parlo
