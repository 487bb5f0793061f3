/*
 * Checks the plain-text export of history records. The header counts entries with singular or
 * plural wording. Each record then gets a local-time stamp, its application or a placeholder when
 * absent, the shape title, the raw and polished texts, and a rule line. The fixture pins a zone
 * away from UTC so that local-time formatting is observable.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/history/HistoryExport.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace parlo {
namespace {

// Times are shown in local time; the tests pin a zone away from UTC to see that.
class HistoryExportTest : public ::testing::Test {
  protected:
    test::ScopedTimeZone zone{"America/New_York"};
};

// Output follows the vector's order rather than sorting by time. Seconds are dropped from the
// stamp, and multi-line texts are written as they are, without indentation.
TEST_F(HistoryExportTest, LayoutByteForByte) {
    const std::vector<HistoryRecord> records = {
        {"B", test::localTime(2024, 7, 3, 21, 30, 59), "org.gnome.TextEditor", "email", "Email",
         "hi ana\nsecond line", "Hi Ana,\n\nBest,"},
        {"A", test::localTime(2024, 7, 3, 9, 5, 42), std::nullopt, "file", "File import", "raw",
         ""},
    };
    const std::string expected =
        "Parlo dictation history (2 entries)\n"
        "\n"
        "[2024-07-03 21:30]  App: org.gnome.TextEditor \xc2\xb7 Shape: Email\n"
        "Raw:      hi ana\nsecond line\n"
        "Polished: Hi Ana,\n\nBest,\n"
        "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\n"
        "[2024-07-03 09:05]  App: \xe2\x80\x94 \xc2\xb7 Shape: File import\n"
        "Raw:      raw\n"
        "Polished: \n"
        "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\n";
    EXPECT_EQ(HistoryExport::plainText(records), expected);
}

TEST_F(HistoryExportTest, HeaderCountsEntries) {
    const HistoryRecord one{
        "A", test::localTime(2024, 1, 1, 0, 0, 0), "x", "generic", "Generic", "r", "p"};
    EXPECT_EQ(HistoryExport::plainText({}), "Parlo dictation history (0 entries)\n\n");
    // The first 36 bytes cover the one-entry header line, the blank line and the opening bracket
    // of the first record's stamp.
    EXPECT_EQ(HistoryExport::plainText({one}).substr(0, 36),
              "Parlo dictation history (1 entry)\n\n[");
}

TEST_F(HistoryExportTest, SuggestedFileNameUsesTheLocalDay) {
    // 02:30 UTC on 4 July is still 3 July in New York.
    const auto time = Clock::TimePoint(std::chrono::seconds(1'720'060'200));
    EXPECT_EQ(HistoryExport::suggestedFileName(time), "Parlo-history-2024-07-03.txt");
}

}  // namespace
}  // namespace parlo
