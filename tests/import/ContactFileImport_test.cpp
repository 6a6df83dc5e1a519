// Other address books' files through the proposed mapping into a real
// database: addresses, postcodes and e-mail addresses land in their fields.
#include "core/AppState.h"
#include "data/RecordTestFixture.h"
#include "import/CsvHeadings.h"
#include "import/CsvReader.h"
#include "import/TextImport.h"

#include <QFile>

namespace qb::test {
namespace {

// Each test writes a small CSV or vCard file below root(), imports it through ops and compares
// what the Records table holds afterwards. For CSV the test does not give the column mapping:
// importCsv has ProposeCsvCaptions work it out from the headings and first row and passes the
// result to RunCsvImport, so proposal and import are checked together. The proposal depends on the
// country setting and on the header's extra field captions, so a test must set both before it
// imports.
class ContactFileImportTest : public RecordTest, public ::testing::WithParamInterface<EngineForm> {
protected:
    EngineForm engineForm() const override { return GetParam(); }

protected:
    // The QFile closes when this returns, so the import that opens the path next finds all the
    // bytes. EXPECT_TRUE is used because an ASSERT macro cannot stand in a function that returns a
    // value.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = root() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Index 0 belongs to the column Extra_Field_1. XF holds the caption and XFL the width; a
    // second call replaces the caption of the first.
    void addEmailField(const QString& caption) {
        state.header.XF[0] = caption;
        state.header.XFL[0] = 60;
    }
    // Imports a CSV file with the mapping the window proposes.
    QStringList importCsv(const QByteArray& bytes) {
        const QString path = writeFile(QStringLiteral("contacts.csv"), bytes);
        QString text;
        EXPECT_TRUE(ReadImportText(path, text));
        const CsvTable table = ReadCsv(text);
        // value(0) yields an empty row when the file has headings only, where an index would be
        // out of range.
        const QStringList captions = ProposeCsvCaptions(table.headings, table.rows.value(0),
                                                        state.settings.Country, state.header);
        // The import reads the file again from its path; the text decoded above serves the
        // proposal alone.
        RunCsvImport(*ops, path, captions, {});
        return captions;
    }
    // The column list is also split here, so its names must be separated by exactly a comma and
    // one blank.
    QStringList rows(const QString& columns) {
        auto rs = state.db->OpenRecordset("SELECT " + columns +
                                          " FROM Records ORDER BY "
                                          "Record_Number");
        QStringList out;
        for (; !rs->isEOF(); rs->MoveNext()) {
            QStringList values;
            for (const QString& c : columns.split(", "))
                values << rs->text(c);
            out << values.join('|');
        }
        return out;
    }
};

// Expected rows follow this order. Eleven columns make ten bars, and an empty column shows as two
// bars side by side.
const QString Columns =
    QStringLiteral("Title, First_Name, Surname, Address_Line_1, Address_Line_2, "
                   "Suburb, State, Postcode, Country, Extra_Field_1, Comments");

TEST_P(ContactFileImportTest, CsvHeadingsOfAnAddressBookFillTheirFields) {
    state.settingsStore.setInMemory([](Settings& s) { s.Country = QStringLiteral("Australia"); });
    addEmailField(QStringLiteral("E-mail"));
    const QStringList captions = importCsv(
        "Name,Street,Postal Code,City,State,E-mail Address,E-mail 1 - Value,Notes\r\n"
        "Adam Glacius,999 Super Way,94043,Super,CA,adam@anycom.com,ag@glacius.com,Has 2 kids\r\n"
        "Mrs jane van Dyke,\"Level 2\n10 Work Road\",3053,Carlton,VIC,jane@example.com,,\r\n");
    EXPECT_EQ(captions, (QStringList{"Fullname", "Address Line 1", "Postcode", "Suburb", "State",
                                     "E-mail", "{Discard Field}", "Comments"}));
    EXPECT_EQ(prompter.texts(), QStringList{"2 Records Imported"});
    EXPECT_EQ(
        rows(Columns),
        (QStringList{"|Adam|Glacius|999 Super Way||Super|CA|94043||adam@anycom.com|Has 2 kids",
                     "Mrs|jane van|Dyke|Level 2|10 Work Road|Carlton|VIC|3053||"
                     "jane@example.com|"}));
}

// An address written whole in one column, longer than Address Line 1, keeps
// every part: street, suburb, state, postcode and country.
TEST_P(ContactFileImportTest, AWholeAddressInOneColumnFillsTheAddressFields) {
    state.settingsStore.setInMemory([](Settings& s) { s.Country = QStringLiteral("USA"); });
    addEmailField(QStringLiteral("Email"));
    importCsv("Action,Name,E-mail Address,Mobile Phone,Home Address\r\n"
              "add,Adam Glacius,adam@anycom.com,+1 555 3227 8544,"
              "\"999 Super Way, Super, CA, 94043\"\r\n"
              "add,Ann Lee,ann@example.com,,\"1600 Amphitheatre Parkway, Mountain View, CA "
              "94043-1351, USA\"\r\n"
              "add,Bo Chan,,,\"Suite 5, 200 Long Road\"\r\n");
    // State and postcode are told apart after a comma ("CA, 94043") and after a blank alone ("CA
    // 94043-1351"). Country is filled only where the address names it, not from the setting.
    EXPECT_EQ(rows(Columns),
              (QStringList{"|Adam|Glacius|999 Super Way||Super|CA|94043||adam@anycom.com|",
                           "|Ann|Lee|1600 Amphitheatre Parkway||Mountain View|CA|94043-1351|USA|"
                           "ann@example.com|",
                           // Nothing to tell apart: the value stays whole.
                           "|Bo|Chan|Suite 5, 200 Long Road|||||||"}));
}

// A card's first e-mail address goes to the e-mail field; the others, and
// every one when the database has no e-mail field, to the comments.
TEST_P(ContactFileImportTest, VCardEmailGoesToTheEmailField) {
    const QByteArray vcard = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nNOTE:Call after 10\r\n"
                             "EMAIL;TYPE=WORK:ann@work.example\r\n"
                             "EMAIL;TYPE=HOME:ann@home.example\r\nEND:VCARD\r\n";
    const QString path = writeFile(QStringLiteral("ann.vcf"), vcard);
    for (const char* caption : {"E-mail", "Email Address", "Birthday"}) {
        // Each caption starts from an empty table and message list, so one row and one message are
        // expected every time.
        state.db->Execute("DELETE FROM Records");
        prompter.messages.clear();
        addEmailField(QString::fromUtf8(caption));
        RunVCardImport(*ops, path, {});
        EXPECT_EQ(prompter.texts(), QStringList{"1 Records Imported"}) << caption;
        // With no e-mail field both addresses go to the comments, the card's first one last. Only
        // the home address carries its type as a label.
        const QString expected =
            QByteArray(caption) == "Birthday"
                ? "Lee|Ann||Call after 10\nE-mail (home): ann@home.example\nE-mail: "
                  "ann@work.example"
                : "Lee|Ann|ann@work.example|Call after 10\nE-mail (home): ann@home.example";
        EXPECT_EQ(rows("Surname, First_Name, Extra_Field_1, Comments"), QStringList{expected})
            << caption;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, ContactFileImportTest,
                         ::testing::Values(EngineForm::File, EngineForm::Server), engineFormName);

} // namespace
} // namespace qb::test
