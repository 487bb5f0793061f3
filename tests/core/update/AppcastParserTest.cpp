/*
 * Checks that AppcastParser turns an RSS update feed into items and that newest picks the highest
 * version. Feeds come from appcastText or from inline XML. The tests cover every field of a
 * complete item, and a version and short version read from enclosure attributes. They check that
 * items lacking a signature, a positive length, a parsable version or an enclosure are dropped,
 * and that text that is not an RSS feed raises UpdateError.
 */
#include <gtest/gtest.h>

#include "core/update/AppcastParser.hpp"
#include "core/update/UpdateError.hpp"
#include "tests/core/update/AppcastText.hpp"

namespace parlo {
namespace {

TEST(AppcastParser, ReadsEveryFieldAndPicksTheHighestVersion) {
    const std::string feed = test::appcastText({
        {"9", "1.9", "https://parlo.invalid/1.9.tar.gz", 100, "c2ln"},
        {"10", "1.10", "https://parlo.invalid/1.10.tar.gz", 200, "c2lnMTA=", "Now & then."},
        {"8", "1.8", "https://parlo.invalid/1.8.tar.gz", 50, "c2ln"},
    });
    const auto items = AppcastParser::parse(feed);
    ASSERT_EQ(items.size(), 3U);
    // Versions 9, 10 and 8 are given out of order, and 10 must win; that holds only if versions
    // compare as numbers, since as text "10" sorts before "9".
    const auto newest = AppcastParser::newest(items);
    ASSERT_TRUE(newest.has_value());
    EXPECT_EQ(newest->version.text(), "10");
    EXPECT_EQ(newest->shortVersion, "1.10");
    EXPECT_EQ(newest->title, "Parlo 1.10");
    // The CDATA description keeps its markup and its bare ampersand untouched.
    EXPECT_EQ(newest->description, "<p>Now & then.</p>");
    EXPECT_EQ(newest->releaseNotesLink, "https://parlo.invalid/notes/1.10");
    EXPECT_EQ(newest->archiveURL, "https://parlo.invalid/1.10.tar.gz");
    EXPECT_EQ(newest->archiveLength, 200U);
    EXPECT_EQ(newest->edSignature, "c2lnMTA=");
}

TEST(AppcastParser, TakesVersionsFromTheEnclosureAndLeavesIncompleteItemsOut) {
    const std::string feed = R"(<rss xmlns:u="urn:x"><channel>
        <item><enclosure url="https://h/a.tgz" length="5" u:version="7" u:shortVersionString="0.7"
              u:edSignature="c2ln"/></item>
        <item><u:version>9</u:version><enclosure url="https://h/b.tgz" length="5"/></item>
        <item><u:version>9</u:version><enclosure url="https://h/c.tgz" length="0"
              u:edSignature="c2ln"/></item>
        <item><u:version>nine</u:version><enclosure url="https://h/d.tgz" length="5"
              u:edSignature="c2ln"/></item>
        <item><u:version>9</u:version></item>
    </channel></rss>)";
    const auto items = AppcastParser::parse(feed);
    // Only the first item survives, with its version taken from enclosure attributes. The others
    // lack a signature, have length 0, have a version that is not a number, or have no enclosure.
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0].version.text(), "7");
    EXPECT_EQ(items[0].shortVersion, "0.7");
    EXPECT_FALSE(AppcastParser::newest({}).has_value());
}

TEST(AppcastParser, TextThatIsNotAnRssFeedIsAnError) {
    // Covers empty text, text that is not XML, mismatched tags, and well-formed XML whose root is
    // not rss.
    for (const char* text :
         {"", "not xml at all", "<rss><channel><item></channel></rss>", "<feed><entry/></feed>"}) {
        try {
            AppcastParser::parse(text);
            ADD_FAILURE() << "parsed: " << text;
        } catch (const UpdateError& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with("The update feed could not be read"))
                << error.what();
        }
    }
}

}  // namespace
}  // namespace parlo
