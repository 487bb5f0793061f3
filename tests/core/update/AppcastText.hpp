/*
 * Builds the XML text of an update feed for tests, with one item per FeedRelease. Each item
 * carries a namespaced version, short version, release notes link, CDATA description and signed
 * enclosure. Values are inserted as given, without escaping; only the notes sit inside CDATA,
 * which is why an ampersand in them survives parsing.
 */
#ifndef PARLO_TESTS_CORE_UPDATE_APPCASTTEXT_HPP
#define PARLO_TESTS_CORE_UPDATE_APPCASTTEXT_HPP

#include <cstdint>
#include <string>
#include <vector>

namespace parlo::test {

// One release as a test feed announces it.
struct FeedRelease {
    std::string version;
    std::string shortVersion;
    std::string url;
    // Written as the enclosure's length attribute; an item with length 0 is one the parser drops.
    std::uint64_t length = 0;
    std::string signature;
    // Default notes, so releases written as brace lists can leave them out.
    std::string notes = "Faster dictation.";
};

// The feed's XML in the layout Parlo reads.
inline std::string appcastText(const std::vector<FeedRelease>& releases) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<rss version=\"2.0\" xmlns:parlo=\"https://parlo.invalid/xml-namespaces/update\">\n"
        "<channel><title>Parlo</title>\n";
    for (const FeedRelease& release : releases) {
        xml += "<item><title>Parlo " + release.shortVersion + "</title>" + "<parlo:version>" +
               release.version + "</parlo:version>" + "<parlo:shortVersionString>" +
               release.shortVersion + "</parlo:shortVersionString>" +
               "<parlo:releaseNotesLink>https://parlo.invalid/notes/" + release.shortVersion +
               "</parlo:releaseNotesLink>" + "<description><![CDATA[<p>" + release.notes +
               "</p>]]></description>" + "<enclosure url=\"" + release.url + "\" length=\"" +
               std::to_string(release.length) +
               "\" type=\"application/gzip\" parlo:edSignature=\"" + release.signature +
               "\"/></item>\n";
    }
    return xml + "</channel></rss>\n";
}

}  // namespace parlo::test

#endif
