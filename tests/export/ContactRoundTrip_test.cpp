// Records written as vCards or as CSV with headings and read back give the
// same records, field for field.
#include "data/Card.h"
#include "export/ExportData.h"
#include "import/CsvHeadings.h"
#include "import/CsvReader.h"
#include "import/TextImport.h"
#include "support/OutputTestFixture.h"

#include <algorithm>

namespace qb::test {
namespace {

// The round trip runs once for each engine form. SetUp stores five records that are hard to carry,
// records() takes a comparable picture of them, and exportTo() writes them out and then empties
// the table, so whatever an import leaves there can only have come from the file.
class ContactRoundTripTest : public OutputTest, public ::testing::WithParamInterface<EngineForm> {
protected:
    EngineForm engineForm() const override { return GetParam(); }

protected:
    void SetUp() override {
        OutputTest::SetUp();
        // A skip in the base SetUp ends only that function, so control still comes back here and
        // this one must return by itself.
        if (IsSkipped())
            return;
        // Caption and length go into the Header row and into state.header alike, so that both tell
        // the same. XF counts from zero: XF[1] is column XF2. The comma and quotes mean that the
        // CSV heading itself needs quoting.
        state.db->Execute(QStringLiteral("UPDATE Header SET XF2 = ?, XFL2 = ?"),
                          {QStringLiteral("Member, \"No\""), 20});
        state.header.XF[1] = QStringLiteral("Member, \"No\"");
        state.header.XFL[1] = 20;
        // Holds separators, quotes, a backslash and line breaks, which the formats must escape or
        // quote, and an emoji that takes two QChars.
        const QString comma = QStringLiteral("Line one, with comma\nLine \"two\"; semi\n"
                                             "\\backslash: 日本語 🙂");
        addContact({{"Title", "Dr"},
                    {"First_Name", "Siobhán"},
                    {"Surname", "O'Brien-Ünal"},
                    {"Initials", "JK"},
                    {"Address_Line_1", "Flat 2, \"The Oaks\""},
                    {"Address_Line_2", "12 Smith St; rear"},
                    {"Suburb", "Montréal"},
                    {"State", "QC"},
                    {"Postcode", "H2X 1Y4"},
                    {"Country", "Canada"},
                    {"Telephone", "+1 (514) 555-0100"},
                    {"Mobile_Telephone", "0400 111 222"},
                    {"Company_Name", "Smith, Jones & Co; \"Ltd\""},
                    {"Company_Telephone", "03 9555 0000"},
                    {"Comments", comma},
                    {"Extra_Field_2", "A,7;\"x\""}});
        addContact({{"Company_Name", "Acme Pty Ltd"}, {"Fax", "02 9999 0000"}});
        addContact({{"Surname", "Ng"},
                    {"Address_Line_2", "Unit 4"},
                    {"Address_Line_3", "12 Long Rd"},
                    {"Country", "Singapore"}});
        // The 40 letters take two octets each in UTF-8, 80 in all, so this value passes the
        // 75-octet line limit with fewer than 50 characters.
        addContact({{"First_Name", "Mary Jane"},
                    {"Comments", QString(40, QChar(0x00C4)) + QStringLiteral("ÖÜ €")}});
        addContact({{"Extra_Field_2", "only this"}});
    }

    // Every record's data columns, in a stable order.
    QStringList records() {
        QStringList columns;
        for (const CardField& f : cardFields())
            columns << QLatin1String(f.column);
        auto rs = state.db->OpenRecordset("SELECT * FROM Records");
        QStringList out;
        for (; !rs->isEOF(); rs->MoveNext()) {
            QStringList values;
            for (const QString& c : columns)
                values << rs->text(c);
            out << values.join(QStringLiteral(" | "));
        }
        // Sorting leaves the order of the rows out of the comparison, so an import may store them
        // in another one.
        std::sort(out.begin(), out.end());
        return out;
    }

    void exportTo(const QString& path, ExportFormat format) {
        ExportRequest r;
        r.path = path;
        r.format = format;
        ASSERT_EQ(ExportData(*ops, r), OutputOutcome::Written);
        state.db->Execute(QStringLiteral("DELETE FROM Records"));
        // Drops the export's own message, so that the check after the vCard import sees only what
        // the import said.
        prompter.messages.clear();
    }
};

TEST_P(ContactRoundTripTest, ThroughVCardAndThroughCsvWithHeadings) {
    const QStringList before = records();
    ASSERT_EQ(before.size(), 5);

    const QString vcf = outPath(QStringLiteral("all.vcf"));
    exportTo(vcf, ExportFormat::VCard);
    const QByteArray cards = bytesOf(vcf);
    EXPECT_TRUE(cards.startsWith("BEGIN:VCARD\r\nVERSION:4.0\r\n"));
    for (const QByteArray& line : cards.split('\n'))
        EXPECT_LE(line.size(), 76) << line.constData(); // 75 octets and the CR
    const TextImportResult fromCards = RunVCardImport(*ops, vcf, {});
    EXPECT_EQ(fromCards.imported, 5);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("5 Records Imported")});
    EXPECT_EQ(records(), before);

    // This leg starts from the records the vCard import stored, which were just found equal to the
    // first ones.
    const QString csv = outPath(QStringLiteral("all.csv"));
    exportTo(csv, ExportFormat::Csv);
    QString text;
    ASSERT_TRUE(ReadImportText(csv, text));
    const CsvTable table = ReadCsv(text);
    EXPECT_EQ(table.headings.first(), QStringLiteral("Title"));
    EXPECT_EQ(table.headings.last(), QStringLiteral("Member, \"No\""));
    // The mapping the import window proposes, as it stands.
    const QStringList captions = ProposeCsvCaptions(table.headings, table.rows.value(0),
                                                    state.settings.Country, state.header);
    EXPECT_EQ(captions, table.headings);
    const TextImportResult fromCsv = RunCsvImport(*ops, csv, captions, {});
    EXPECT_EQ(fromCsv.imported, 5);
    EXPECT_EQ(records(), before);
}

INSTANTIATE_TEST_SUITE_P(Forms, ContactRoundTripTest,
                         ::testing::Values(EngineForm::File, EngineForm::Server), engineFormName);

} // namespace
} // namespace qb::test
