/*
 * Feeds vCard text to ReadVCards and checks both halves of the result: the contacts, each with
 * record columns and a list of captioned fields, and the problems, which are worded with the file
 * name passed in. The in-memory tests assert the contact count before indexing, because a failed
 * ASSERT ends the test while a failed EXPECT carries on. The last test reads fixture files from
 * disk instead and keeps each result in a map by file name, so that single cards can be looked at
 * once the counts are checked.
 */
#include "import/VCardReader.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace qb::test {
namespace {

// A column that was never set reads as a null QString, which compares equal to an empty one. A
// check against QString() therefore passes for an absent column and for an empty one alike.
QString field(const VCardContact& c, const char* column) {
    return c.fields.value(QString::fromLatin1(column));
}

TEST(VCardReader, Version21QuotedPrintableWithCharsetAndSoftBreaks) {
    // The "=" that ends the N line is a soft break: it vanishes with the CRLF, so "J=C3=BCr=" and
    // "gen" join before the bytes C3 BC are decoded as UTF-8 to "ü".
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:2.1\r\n"
                            "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BCr=\r\n"
                            "gen;Karl Otto;Dr;\r\n"
                            "TEL;CELL;PREF:0400 111 222\r\n"
                            "TEL;HOME:03 9555 1234\r\n"
                            "TEL;WORK;FAX:03 9555 9999\r\n"
                            "TEL;WORK:03 9555 0000\r\n"
                            "TEL;HOME:03 9555 4321\r\n"
                            "NOTE;ENCODING=QUOTED-PRINTABLE:Line one=0D=0ALine two\r\n"
                            "EMAIL;INTERNET:jm@example.com\r\n"
                            "END:VCARD\r\n";
    const VCardReadResult r = ReadVCards(card, QStringLiteral("a.vcf"));
    ASSERT_EQ(r.contacts.size(), 1);
    EXPECT_TRUE(r.problems.isEmpty());
    const VCardContact& c = r.contacts[0];
    EXPECT_EQ(field(c, "Surname"), QStringLiteral("Müller"));
    EXPECT_EQ(field(c, "First_Name"), QStringLiteral("Jürgen"));
    // Initials come from the third part of N, one letter for each word: "Karl Otto" gives "KO".
    EXPECT_EQ(field(c, "Initials"), QStringLiteral("KO"));
    EXPECT_EQ(field(c, "Title"), QStringLiteral("Dr"));
    EXPECT_EQ(field(c, "Mobile_Telephone"), QStringLiteral("0400 111 222"));
    // The first home number takes the column. The second, 03 9555 4321, finds it filled and ends
    // up in Comments with its kind in front.
    EXPECT_EQ(field(c, "Telephone"), QStringLiteral("03 9555 1234"));
    // FAX outweighs WORK here, which leaves Company_Telephone free for the plain work number on
    // the following line.
    EXPECT_EQ(field(c, "Fax"), QStringLiteral("03 9555 9999"));
    EXPECT_EQ(field(c, "Company_Telephone"), QStringLiteral("03 9555 0000"));
    // Nothing is dropped: the note first, then what has no box of its own;
    // the e-mail address is handed on for the e-mail field.
    EXPECT_EQ(field(c, "Comments"), QStringLiteral("Line one\nLine two\n"
                                                   "Telephone (home): 03 9555 4321"));
    // The expected list stands in parentheses because the macro would otherwise split it at its
    // commas.
    EXPECT_EQ(c.captionedFields,
              (QList<std::pair<QString, QString>>{{"E-mail", "jm@example.com"}}));
}

TEST(VCardReader, Version3FoldingEscapesGroupsAndThePreferredAddress) {
    // The byte order mark is a literal of its own because a hex escape takes in every hex digit
    // after it, and the "BE" of BEGIN would be read as part of \xBF. Folding removes the line
    // break and one space only, so "10 Work", break, two spaces, "Road" keeps a space between the
    // words.
    const QByteArray card =
        "\xEF\xBB\xBF"
        "BEGIN:VCARD\nVERSION:3.0\nFN:Ann Lee\nN:Lee;Ann;;;\n"
        "ORG:Smith\\, Jones and Co;Sales\n"
        "ADR;TYPE=HOME:;;1 Home St;Hometown;VIC;3000;Australia\n"
        "item1.ADR;TYPE=WORK,pref:PO Box 9;Level 2;10 Work\n  Road\\nRear entry;Carlton;VIC;30\n"
        " 53;Australia\n"
        "item1.X-ABLabel:work\n"
        "NOTE:Likes tea\\, not coffee\\; call after 10\\nThanks\n"
        "URL:http\\://example.com\n"
        "BDAY:1970-01-02\n"
        "END:VCARD\n";
    const VCardReadResult r = ReadVCards(card, QStringLiteral("b.vcf"));
    ASSERT_EQ(r.contacts.size(), 1);
    const VCardContact& c = r.contacts[0];
    EXPECT_EQ(field(c, "Surname"), QStringLiteral("Lee"));
    EXPECT_EQ(field(c, "First_Name"), QStringLiteral("Ann"));
    EXPECT_EQ(field(c, "Company_Name"), QStringLiteral("Smith, Jones and Co"));
    // The address marked pref wins although the home address comes first in the card. Its parts
    // fill the lines in the order extended address, street lines, PO box. That makes four parts
    // for three lines, so the last line takes two, joined by a comma.
    EXPECT_EQ(field(c, "Address_Line_1"), QStringLiteral("Level 2"));
    EXPECT_EQ(field(c, "Address_Line_2"), QStringLiteral("10 Work Road"));
    EXPECT_EQ(field(c, "Address_Line_3"), QStringLiteral("Rear entry, PO Box 9"));
    EXPECT_EQ(field(c, "Suburb"), QStringLiteral("Carlton"));
    EXPECT_EQ(field(c, "State"), QStringLiteral("VIC"));
    // The fold falls inside the postcode: "30" and " 53" join without a gap once the one leading
    // space is gone.
    EXPECT_EQ(field(c, "Postcode"), QStringLiteral("3053"));
    EXPECT_EQ(field(c, "Country"), QStringLiteral("Australia"));
    // The order is not that of the card: the home address precedes the note there but comes last
    // here. The second part of ORG becomes the department, and the X-ABLabel line leaves no trace.
    EXPECT_EQ(field(c, "Comments"),
              QStringLiteral("Likes tea, not coffee; call after 10\nThanks\nDepartment: Sales\n"
                             "Web: http://example.com\nBirthday: 1970-01-02\n"
                             "Address (home): 1 Home St, Hometown, VIC, 3000, Australia"));
}

TEST(VCardReader, FormattedNameStandsInForAMissingStructuredName) {
    const VCardReadResult r =
        ReadVCards("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Mary Jane "
                   "Watson\r\nTEL;VALUE=uri;TYPE=\"voice,home\":tel:+61-3-5555\r\n"
                   "END:VCARD\r\n",
                   QStringLiteral("c.vcf"));
    ASSERT_EQ(r.contacts.size(), 1);
    // Without an N line the formatted name is cut at its last space, so both words of "Mary Jane"
    // stay in the first name.
    EXPECT_EQ(field(r.contacts[0], "Surname"), QStringLiteral("Watson"));
    EXPECT_EQ(field(r.contacts[0], "First_Name"), QStringLiteral("Mary Jane"));
    // The value is a URI, and its "tel:" scheme is dropped before the number is stored.
    EXPECT_EQ(field(r.contacts[0], "Telephone"), QStringLiteral("+61-3-5555"));
}

// What this program writes comes back field for field: the street's lines
// keep their places, a firm's card gets no name from its formatted name, and
// fields under a caption of this program are handed on by caption.
TEST(VCardReader, CardsOfThisProgramKeepTheirFields) {
    const VCardReadResult r =
        ReadVCards("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Acme\\, Pty\r\nN:;;;;\r\nORG:Acme\\, Pty\r\n"
                   "ADR:;;\\nUnit 4\\n12 Long Rd;Carlton;VIC;3053;\r\n"
                   "X-QUILLBOX-FIELD:Member No;A\\;7\r\nX-QUILLBOX-FIELD:Empty;\r\nEND:VCARD\r\n",
                   QStringLiteral("e.vcf"));
    ASSERT_EQ(r.contacts.size(), 1);
    const VCardContact& c = r.contacts[0];
    // Here N is present but all its parts are empty, unlike a card with no N at all, so "Acme,
    // Pty" must not be split into a person's name.
    EXPECT_EQ(field(c, "Surname"), QString());
    EXPECT_EQ(field(c, "First_Name"), QString());
    EXPECT_EQ(field(c, "Company_Name"), QStringLiteral("Acme, Pty"));
    // The street value begins with an escaped line break, so its first line is empty and must stay
    // so, rather than "Unit 4" moving up.
    EXPECT_EQ(field(c, "Address_Line_1"), QString());
    EXPECT_EQ(field(c, "Address_Line_2"), QStringLiteral("Unit 4"));
    EXPECT_EQ(field(c, "Address_Line_3"), QStringLiteral("12 Long Rd"));
    EXPECT_EQ(field(c, "Suburb"), QStringLiteral("Carlton"));
    // Two captioned lines go in, but "Empty" has no value and is left out.
    ASSERT_EQ(c.captionedFields.size(), 1);
    EXPECT_EQ(c.captionedFields[0].first, QStringLiteral("Member No"));
    EXPECT_EQ(c.captionedFields[0].second, QStringLiteral("A;7"));
    // Comments must stay empty too, so the caption without a value is not reported there either.
    EXPECT_EQ(field(c, "Comments"), QString());
}

// A CardDAV server that keeps the property as plain text writes its
// separator escaped; the caption still ends at the first ";".
TEST(VCardReader, CaptionedFieldsAServerStoredAsTextKeepTheirFields) {
    const VCardReadResult r =
        ReadVCards("BEGIN:VCARD\r\nVERSION:4.0\r\nN:Lee;Ann;;;\r\n"
                   "X-QUILLBOX-FIELD:Member No\\;A\\;7\r\nX-QUILLBOX-FIELD:Empty\\;\r\n"
                   "X-QUILLBOX-FIELD:No separator\r\nEND:VCARD\r\n",
                   QStringLiteral("server.vcf"));
    ASSERT_EQ(r.contacts.size(), 1);
    const VCardContact& c = r.contacts[0];
    // Of the three lines only "Member No" yields a field: "Empty" has nothing after its separator,
    // and the last line has no separator at all.
    ASSERT_EQ(c.captionedFields.size(), 1);
    EXPECT_EQ(c.captionedFields[0].first, QStringLiteral("Member No"));
    // Unescaped, the line reads "Member No;A;7". Only the first ";" separates, so the second
    // remains part of the value.
    EXPECT_EQ(c.captionedFields[0].second, QStringLiteral("A;7"));
    EXPECT_EQ(field(c, "Comments"), QString());
}

TEST(VCardReader, TextThatIsNotUtf8IsReadAsWindows1252) {
    // In UTF-8 the byte E7 must be followed by continuation bytes, and "o" is not one, so the text
    // cannot be UTF-8. In Windows-1252 E7 is "ç" and E9 is "é". The card also has no VERSION line
    // and only two parts in N, and is still read.
    const VCardReadResult r =
        ReadVCards("BEGIN:VCARD\nN:Fran\xE7ois;Ren\xE9\nEND:VCARD\n", QStringLiteral("d.vcf"));
    ASSERT_EQ(r.contacts.size(), 1);
    EXPECT_EQ(field(r.contacts[0], "Surname"), QStringLiteral("François"));
    EXPECT_EQ(field(r.contacts[0], "First_Name"), QStringLiteral("René"));
}

TEST(VCardReader, MalformedCardsAreNamedAndTheGoodOnesRead) {
    const QByteArray text = "BEGIN:VCARD\nN:Good;One\nEND:VCARD\n"
                            "BEGIN:VCARD\nN:Bad;Two\nthis line has no colon\nEND:VCARD\n"
                            "BEGIN:VCARD\nN:Good;Three\nEND:VCARD\n"
                            "BEGIN:VCARD\nN:Cut;Four\n";
    const VCardReadResult r = ReadVCards(text, QStringLiteral("mixed.vcf"));
    // A faulty card is left out whole, even though its N line could be read, and reading goes on
    // with the next BEGIN.
    ASSERT_EQ(r.contacts.size(), 2);
    EXPECT_EQ(field(r.contacts[0], "Surname"), QStringLiteral("Good"));
    EXPECT_EQ(field(r.contacts[1], "First_Name"), QStringLiteral("Three"));
    EXPECT_EQ(r.problems,
              (QStringList{QStringLiteral("mixed.vcf, line 6: a line of the card begun at line 4 "
                                          "is not a property"),
                           QStringLiteral("mixed.vcf, line 11: the card has no END:VCARD")}));
}

// Real exports of other programs: every card that is whole comes in, with
// its names and non-ASCII text intact.
TEST(VCardReader, FilesOfOtherPrograms) {
    const QString dir = fixturesDir();
    // An empty path means the fixtures are not there. GTEST_SKIP returns from the test, so it is
    // reported as skipped and no file is opened.
    if (dir.isEmpty())
        GTEST_SKIP() << "the shared fixtures folder is absent";
    struct Case {
        const char* file;
        int cards;
        int problems;
    };
    // Each row gives the number of contacts and of problems expected from one file.
    const Case cases[] = {
        {"eds_vcard_11.vcf", 1, 0},
        {"eds_vcard_13.vcf", 1, 0},
        {"ezvcard_John_Doe_ANDROID.vcf", 6, 0},
        {"ezvcard_John_Doe_BLACK_BERRY.vcf", 1, 0},
        {"ezvcard_John_Doe_EVOLUTION.vcf", 1, 0},
        {"ezvcard_John_Doe_MAC_ADDRESS_BOOK.vcf", 1, 0},
        {"ezvcard_John_Doe_MS_OUTLOOK.vcf", 1, 0},
        {"ezvcard_fullcontact.vcf", 1, 0},
        {"ezvcard_gmail-single2.vcf", 1, 0},
        {"ezvcard_issue114.vcf", 1, 0},
        {"ezvcard_outlook-2003.vcf", 1, 0},
        {"ezvcard_thunderbird-MoreFunctionsForAddressBook-extension.vcf", 1, 0},
        {"ical4j_4b62872a-849-0.vcf", 1, 0},
        {"kcontacts_testfullvcard.vcf", 1, 0},
        {"kcontacts_vcard10.vcf", 5, 0},
        {"kcontacts_vcard7.vcf", 1, 0},
        {"kcontacts_vcardwithitemasapplesupport.vcf", 1, 0},
        {"khard_photov4.vcf", 1, 0},
        {"khard_unparsable.vcf", 0, 1},
        {"l0b0vcard_invalid_value_count_wp.vcf", 1, 0},
        {"radicale_broken-vcards.vcf", 2, 0},
        {"sabre_issue153.vcf", 1, 0},
        {"vcard4android_allfields-vcard3.vcf", 1, 0},
        {"vcard4android_strange-rev.vcf", 1, 0},
    };
    // The references taken below point into this map, so it must outlive them. Their keys must
    // match the table's names exactly, since operator[] inserts an empty result for an unknown key
    // and indexing its contacts would then run past the end.
    QMap<QString, VCardReadResult> read;
    for (const Case& c : cases) {
        QFile f(dir + QStringLiteral("/vcard/") + QString::fromLatin1(c.file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.file;
        const VCardReadResult r = ReadVCards(f.readAll(), QString::fromLatin1(c.file));
        // EXPECT rather than ASSERT, so a wrong count in one file does not keep the others from
        // being checked. The streamed name tells which file failed.
        EXPECT_EQ(r.contacts.size(), c.cards) << c.file;
        EXPECT_EQ(r.problems.size(), c.problems)
            << c.file << " " << r.problems.join('|').toStdString();
        read.insert(QString::fromLatin1(c.file), r);
    }
    const auto& android = read[QStringLiteral("ezvcard_John_Doe_ANDROID.vcf")].contacts;
    EXPECT_EQ(field(android[2], "Surname"), QStringLiteral("Ñ Ñ Ñ Ñ"));
    EXPECT_EQ(field(android[2], "Mobile_Telephone"), QStringLiteral("123456789"));
    // With an empty list value(0) gives a pair of empty strings, so the comparison fails instead
    // of reading out of range.
    EXPECT_EQ(android[0].captionedFields.value(0),
              std::pair(QStringLiteral("E-mail"), QStringLiteral("john.doe@company.com")));

    const VCardContact& all =
        read[QStringLiteral("vcard4android_allfields-vcard3.vcf")].contacts[0];
    EXPECT_EQ(field(all, "Surname"), QStringLiteral("Lastname"));
    EXPECT_EQ(field(all, "First_Name"), QStringLiteral("Firstname"));
    EXPECT_EQ(field(all, "Initials"), QStringLiteral("MM"));
    EXPECT_EQ(field(all, "Title"), QStringLiteral("DDDr."));
    EXPECT_EQ(field(all, "Company_Name"), QStringLiteral("ABC, Inc."));
    EXPECT_EQ(field(all, "Address_Line_1"), QStringLiteral("6544 Battleford Drive"));
    // Address_Line_1 holds a different street, so this one is looked for in Comments. Only the
    // fragment is checked, which leaves the wording around it free.
    EXPECT_TRUE(field(all, "Comments").contains(QStringLiteral("Teststraße 22")));
    EXPECT_TRUE(field(all, "Comments").contains(QStringLiteral("Mönchspfaffingen")));

    const VCardContact& evolution =
        read[QStringLiteral("ezvcard_John_Doe_EVOLUTION.vcf")].contacts[0];
    EXPECT_FALSE(field(evolution, "Surname").isEmpty());
    // The first 24 characters cover the file name and the start of "line", leaving the line number
    // and the reason open.
    EXPECT_EQ(read[QStringLiteral("khard_unparsable.vcf")].problems[0].left(24),
              QStringLiteral("khard_unparsable.vcf, li"));
}

} // namespace
} // namespace qb::test
