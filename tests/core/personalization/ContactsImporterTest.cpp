/*
 * Tests reading vCard text into contacts and contacts into dictionary terms. VCardReader::read
 * handles versions 2.1, 3.0 and 4.0 with folding, escapes, group prefixes, quoted-printable,
 * charsets, UTF-16 and byte order marks, and throws NotAVCard when no card is found. Each
 * contact's terms() lists given name, family name, each nickname and the organisation, with a
 * missing organisation still yielding an empty term. ContactsImporter reads a file and cleans the
 * terms of all contacts together, reporting failures as ContactsImportError of kind failed with a
 * reason.
 */
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/personalization/ContactsImportError.hpp"
#include "core/personalization/ContactsImporter.hpp"
#include "core/personalization/VCardReader.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using Strings = std::vector<std::string>;

// Joins lines with the given ending, as the exporting address book would write them.
std::string card(const Strings& lines, std::string_view ending = "\r\n") {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += ending;
    }
    return text;
}

// Flattens the terms of every contact in file order without cleaning, so empty terms stay visible
// in expectations.
Strings termsOf(const std::string& fileContents) {
    Strings terms;
    for (const auto& contact : VCardReader::read(fileContents)) {
        for (const auto& term : contact.terms()) {
            terms.push_back(term);
        }
    }
    return terms;
}

TEST(VCardReader, Version3FoldedLinesEscapesGroupsAndNicknameLists) {
    const auto text = card({
        "BEGIN:VCARD",
        "VERSION:3.0",
        "N:Lovelace;Ada;Augusta;Lady;",
        "FN:Ada Lovelace",
        "NICKNAME:Countess,The Enchantress\\, of Numbers",
        "item1.ORG:Analytical Engine\\; Babbage\\, & Co.;Mathemat",
        " ics Department",
        "TEL;TYPE=\"voice,cell\":+44 20",
        "NOTE:a very long note that an address book folded onto the next",
        "\tline with a tab",
        "END:VCARD",
    });
    // N is family;given, so "Lovelace;Ada" gives Ada then Lovelace. Nicknames split only at
    // unescaped commas. The item1. group prefix is dropped, and only the first ORG component
    // becomes a term, its escaped ; and , unescaped. TEL and the tab-folded NOTE add nothing.
    EXPECT_EQ(termsOf(text), (Strings{"Ada", "Lovelace", "Countess", "The Enchantress, of Numbers",
                                      "Analytical Engine; Babbage, & Co."}));
}

TEST(VCardReader, Version4FoldingRemovesExactlyOneWhiteSpaceCharacter) {
    const auto text = card({"BEGIN:VCARD", "VERSION:4.0", "N:Hopp", " er;Grace Br", "  ewster;;;",
                            "FN:Grace Hopper", "END:VCARD"},
                           "\n");
    // Unfolding removes only the first white-space character: " er" joins into Hopper, while "
    // ewster" keeps one space, giving "Grace Br ewster". The final "" is the missing organisation.
    EXPECT_EQ(termsOf(text), (Strings{"Grace Br ewster", "Hopper", ""}));
}

TEST(VCardReader, Version21QuotedPrintableWithSoftBreaksAndCharsets) {
    const auto text = card({
        "BEGIN:VCARD",
        "VERSION:2.1",
        "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=D0=98=D0=B2=D0=B0=D0=BD=D0=BE=D0=B2;=D0=98=",
        "=D0=B2=D0=B0=D0=BD;;;",
        "ORG;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:M=FCller & S=F6hne",
        "NOTE:folded in 2.1 style",
        " keeps its space",
        "END:VCARD",
        "BEGIN:VCARD",
        "VERSION:2.1",
        "N:Fran\xe7ois;Jean",  // no charset and not UTF-8: old Windows exports
        "END:VCARD",
    });
    // The "=" at the end of the N line is a soft break that joins the next line before decoding,
    // so the UTF-8 bytes give family Иванов and given Иван. ISO-8859-1 turns =FC into ü. In the
    // second card, a byte that is not valid UTF-8, with no CHARSET given, is still decoded into
    // François.
    EXPECT_EQ(termsOf(text), (Strings{"Иван", "Иванов", "Müller & Söhne", "Jean", "François", ""}));
}

TEST(VCardReader, ContactWithGivenFamilyAndCompanyYieldsThreeNonEmptyTerms) {
    const auto contacts = VCardReader::read(
        card({"BEGIN:VCARD", "VERSION:3.0", "N:Doe;Jane;;;", "ORG:Acme", "END:VCARD"}, "\r"));
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0], (VCardContact{"Jane", "Doe", {}, "Acme"}));
}

TEST(VCardReader, Utf16FileWithByteOrderMark) {
    const std::string utf8 = card({"BEGIN:VCARD", "VERSION:3.0", "N:Zoë;Ana", "END:VCARD"});
    const std::u16string units = u"BEGIN:VCARD\r\nVERSION:3.0\r\nN:Zoë;Ana\r\nEND:VCARD\r\n";
    // Builds UTF-16LE by hand: the FF FE mark, then each unit's low byte before its high byte; ë
    // is one unit, so it becomes EB 00.
    std::string littleEndian = "\xFF\xFE";
    for (const char16_t unit : units) {
        littleEndian += static_cast<char>(unit & 0xff);
        littleEndian += static_cast<char>(unit >> 8);
    }
    EXPECT_EQ(termsOf(littleEndian), termsOf(utf8));
    // A UTF-8 byte order mark is skipped rather than becoming part of BEGIN.
    EXPECT_EQ(termsOf("\xEF\xBB\xBF" + utf8), (Strings{"Ana", "Zoë", ""}));
}

TEST(VCardReader, SloppyFilesLoseNoContact) {
    const auto text = card({
        "garbage before the first card",
        "BEGIN:VCARD",
        "VERSION:2.1",
        "N:First;Only",
        "a line without a colon",
        ":no name",
        "AGENT:",
        "BEGIN:VCARD",  // the assistant's own card, not a contact of its own
        "N:Assistant;Embedded",
        "END:VCARD",
        "ORG:Kept After Agent",
        "END:VCARD",
        "BEGIN:VCARD",
        "N:Second;Missing End",
        "BEGIN:VCARD",
        "N:Third;Cut Off At The End",
    });
    // Garbage before the first card, lines without a colon and a nameless line are skipped. The
    // AGENT's embedded card closes only itself, so the later ORG still belongs to the first
    // contact. A card with no END is closed by the next BEGIN, and one cut off at the end of the
    // text is still kept, so three contacts come out.
    const auto contacts = VCardReader::read(text);
    ASSERT_EQ(contacts.size(), 3u);
    EXPECT_EQ(contacts[0], (VCardContact{"Only", "First", {}, "Kept After Agent"}));
    EXPECT_EQ(contacts[1].familyName, "Second");
    EXPECT_EQ(contacts[2].familyName, "Third");
}

TEST(VCardReader, TextWithoutAnyCardIsRejected) {
    for (const std::string& text : {std::string(), std::string("name,email\nAna,a@b.c\n"),
                                    std::string("\x89PNG\r\n\x1a\n\0\0\0", 11)}) {
        EXPECT_THROW(VCardReader::read(text), VCardReader::NotAVCard);
    }
}

TEST(ContactsImporter, CleansTheTermsOfAllContactsTogether) {
    const test::TempDir dir;
    std::ofstream(dir / "contacts.vcf") << card({
        "BEGIN:VCARD",
        "VERSION:3.0",
        "N:Doe;Jane;;;",
        "NICKNAME:JD",
        "ORG:Acme",
        "END:VCARD",
        "BEGIN:VCARD",
        "VERSION:3.0",
        "N:doe;John;;;",
        "ORG:  Acme  ",
        "END:VCARD",
    });
    // Cleaning works across contacts: "doe" is dropped as a case-insensitive repeat of "Doe", and
    // "  Acme  " is trimmed and then dropped as a duplicate; the first spelling and order are
    // kept.
    EXPECT_EQ(ContactsImporter(dir / "contacts.vcf").fetchTerms(),
              (Strings{"Jane", "Doe", "JD", "Acme", "John"}));
}

TEST(ContactsImporter, UnreadableOrWrongFilesFailWithTheReason) {
    const test::TempDir dir;
    std::ofstream(dir / "notes.txt") << "just some notes\n";
    // A missing file, a folder and a text file that is not a vCard each fail with a non-empty
    // reason.
    const std::filesystem::path files[] = {dir / "missing.vcf", dir.path(), dir / "notes.txt"};
    for (const auto& file : files) {
        try {
            ContactsImporter(file).fetchTerms();
            ADD_FAILURE() << "no error for " << file;
        } catch (const ContactsImportError& error) {
            EXPECT_EQ(error.kind(), ContactsImportError::Kind::failed);
            EXPECT_FALSE(error.reason().empty());
        }
    }
}

}  // namespace
}  // namespace parlo
