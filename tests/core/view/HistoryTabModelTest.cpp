// The History tab's rows, retention choices, button rules and date pattern.

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/util/CapturingLogger.hpp"
#include "core/view/HistoryTabModel.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

// Desktop entries as they would be installed: one text editor.
class HistoryTabModelTest : public ::testing::Test {
  protected:
    // Writes one desktop entry with Name=Text Editor and returns its folder as the only search
    // path, so ApplicationNames can map org.gnome.TextEditor to Text Editor.
    static std::vector<std::filesystem::path> installed(const test::TempDir& folder) {
        std::ofstream(folder / "org.gnome.TextEditor.desktop")
            << "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=gnome-text-editor\n";
        return {folder.path()};
    }

    test::TempDir folder;
    // Declared after folder, so the folder and its desktop entry exist before names is built from
    // them.
    ApplicationNames names{installed(folder)};
};

// Only the app, raw text and polished text vary. The id, time and shape are fixed, and rows get
// their date text passed in rather than formatted from the time.
HistoryRecord record(std::optional<std::string> app, std::string raw, std::string polished) {
    return {"ID-1",
            std::chrono::system_clock::time_point(std::chrono::seconds(1'780'000'000)),
            std::move(app),
            "email",
            "Email",
            std::move(raw),
            std::move(polished)};
}

TEST_F(HistoryTabModelTest, RowsNameTheApplicationAndShowTheRawTextOnlyWhenItDiffers) {
    struct Case {
        std::optional<std::string> app;
        std::string raw;
        std::string caption;
        bool showsRaw;
    };
    // App ids match without regard to case, an unknown id is shown as it is, and a missing or
    // empty id shows a dash. The raw text is shown only when it differs exactly from the polished
    // text, so "hello there" is shown but "Hello there." is not.
    const Case cases[] = {
        {"org.gnome.TextEditor", "hello there", "Dec 3, 09:41 · Text Editor · Email", true},
        {"ORG.GNOME.TEXTEDITOR", "Hello there.", "Dec 3, 09:41 · Text Editor · Email", false},
        {"com.example.Gone", "hello", "Dec 3, 09:41 · com.example.Gone · Email", true},
        {std::nullopt, "Hello there.", "Dec 3, 09:41 · — · Email", false},
        {"", "Hello there.", "Dec 3, 09:41 · — · Email", false},
    };
    for (const Case& c : cases) {
        const auto row =
            HistoryTabModel::row(record(c.app, c.raw, "Hello there."), "Dec 3, 09:41", names);
        EXPECT_EQ(row.caption, c.caption);
        EXPECT_EQ(row.showsRaw, c.showsRaw) << c.raw;
        EXPECT_EQ(row.id, "ID-1");
        EXPECT_EQ(row.polished, "Hello there.");
        EXPECT_EQ(row.raw, c.raw);  // kept for "Copy raw" even when not shown
    }
}

TEST(HistoryTabModel, RetentionOffersFourChoicesAndKeepsAStoredValueThatIsNoneOfThem) {
    using Choice = HistoryTabModel::RetentionChoice;
    const std::vector<Choice> offered = {
        {"7 days", 7}, {"30 days", 30}, {"90 days", 90}, {"Keep forever", 0}};
    // A stored value that is one of the four offers, including 0 for keep forever, gives just the
    // four. Any other value is appended with its own label, in the singular for 1.
    EXPECT_EQ(HistoryTabModel::retentionChoices(30), offered);
    EXPECT_EQ(HistoryTabModel::retentionChoices(0), offered);
    auto withCustom = offered;
    withCustom.push_back({"14 days", 14});
    EXPECT_EQ(HistoryTabModel::retentionChoices(14), withCustom);
    EXPECT_EQ(HistoryTabModel::retentionChoices(1).back(), (Choice{"1 day", 1}));
}

TEST(HistoryTabModel, RetentionDaysReadLikeThePruningReadsThem) {
    const test::TempDir dir;
    CapturingLogger logger;
    UserDefaults settings(dir / "defaults.json", logger);
    // With nothing stored the default is 30. A string "7" is not read as a number and also gives
    // 30, while an integer 90 is used as it is.
    EXPECT_EQ(HistoryTabModel::retentionDays(settings), 30);
    settings.set(HistoryTabModel::retentionKey, std::string("7"));
    EXPECT_EQ(HistoryTabModel::retentionDays(settings), 30);
    settings.set(HistoryTabModel::retentionKey, std::int64_t{90});
    EXPECT_EQ(HistoryTabModel::retentionDays(settings), 90);
}

TEST(HistoryTabModel, CountsButtonsAndEmptyStatesFollowTheShownListAndTheSearch) {
    // The singular form is used only for exactly one entry.
    EXPECT_EQ(HistoryTabModel::entriesCaption(0), "0 entries");
    EXPECT_EQ(HistoryTabModel::entriesCaption(1), "1 entry");
    EXPECT_EQ(HistoryTabModel::entriesCaption(2), "2 entries");

    struct Case {
        std::size_t shown;
        std::string search;
        bool exportEnabled;
        std::optional<HistoryTabModel::EmptyState> empty;
    };
    using Empty = HistoryTabModel::EmptyState;
    const Empty none{"No history yet.", "Dictate something and it'll appear here."};
    const Empty noMatches{"No matches.", std::nullopt};
    // A search made only of spaces counts as no search. Export is enabled when something is shown
    // or a non-blank search is set, and a search that finds nothing gives noMatches with no second
    // line.
    const Case cases[] = {
        {0, "", false, none},
        {0, "  ", false, none},
        {0, "zebra", true, noMatches},
        {3, "", true, std::nullopt},
        {1, "zebra", true, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HistoryTabModel::exportEnabled(c.shown, c.search), c.exportEnabled)
            << c.shown << " '" << c.search << "'";
        EXPECT_EQ(HistoryTabModel::emptyState(c.shown, c.search), c.empty)
            << c.shown << " '" << c.search << "'";
    }

    // Clear needs its first flag set and a count that is not zero. An unknown count, left by a
    // failed count, still allows clearing.
    EXPECT_FALSE(HistoryTabModel::clearEnabled(false, std::nullopt));
    EXPECT_FALSE(HistoryTabModel::clearEnabled(true, 0));
    EXPECT_TRUE(HistoryTabModel::clearEnabled(true, 4));
    EXPECT_TRUE(HistoryTabModel::clearEnabled(true, std::nullopt));  // counting failed
}

TEST(HistoryTabModel, RowDatesKeepMonthAndDayOfTheLocalesLongDateAndAddItsTime) {
    struct Case {
        std::string longDate;
        std::string time;
        std::string pattern;
    };
    // Each case keeps month and day in the order and with the separators of the long date,
    // shortens MMMM to MMM and drops the weekday and year. The time follows without seconds or
    // time zone, after a comma and space, or only a space for zh_CN. A long date without month and
    // day falls back to MMM d.
    const Case cases[] = {
        {"dddd, MMMM d, yyyy", "h:mm AP", "MMM d, h:mm AP"},                // en_US
        {"dddd, d MMMM yyyy", "HH:mm", "d MMM, HH:mm"},                     // en_GB, C
        {"dddd, d. MMMM yyyy", "HH:mm", "d. MMM, HH:mm"},                   // de_DE
        {"dddd, d 'de' MMMM 'de' yyyy", "H:mm", "d 'de' MMM, H:mm"},        // es_ES
        {"yyyy\u5e74M\u6708d\u65e5dddd", "HH:mm", "M\u6708d\u65e5 HH:mm"},  // zh_CN
        {"yyyy-MM-dd", "HH:mm", "MM-dd, HH:mm"},
        {"yyyy", "HH:mm", "MMM d, HH:mm"},                  // no month or day to keep
        {"dddd, d MMMM yyyy", "HH:mm:ss", "d MMM, HH:mm"},  // seconds are left out
        {"dddd, MMMM d, yyyy", "h:mm:ss AP t", "MMM d, h:mm AP"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HistoryTabModel::dateTimePattern(c.longDate, c.time), c.pattern) << c.longDate;
    }
}

}  // namespace
}  // namespace parlo
