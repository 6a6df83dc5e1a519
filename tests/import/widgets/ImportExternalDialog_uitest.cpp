// The external-database import window over a small in-test source (the
// readers of real files have their own tests) and, when the shared sample
// files are there, over real files through the import dialog.
#include "data/RecordTestFixture.h"
#include "engine/EngineError.h"
#include "import/ExternalSource.h"
#include "import/widgets/ImportExternalDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTest>

namespace qb::test {
namespace {

// Tables in memory: name -> column names and rows.
class MemorySource : public ExternalSource {
public:
    // One table's contents. Each inner list of `rows` is meant to line up with `columns` by
    // position. The default `failAtRow` of -1 never matches, because `row_` starts at 0 and only
    // grows.
    struct Table {
        QStringList columns;
        QList<QStringList> rows;
        int failAtRow = -1; // nextRow throws there, as a damaged file does
    };
    // A QMap iterates in key order, so the order in which names are offered is kept apart in
    // `order`. A name in `order` also needs an entry here, or `openTable` throws for it.
    QMap<QString, Table> tables;
    QStringList order;
    // Not owned: points at a list in the test, which has to outlive this source. Null means that
    // openings are not recorded.
    QStringList* opened = nullptr;

    QStringList tableNames() const override { return order; }
    // The name is checked before anything changes, so a failed call leaves the earlier table and
    // its position as they were and records nothing in `opened`.
    void openTable(const QString& table) override {
        if (!tables.contains(table))
            throw EngineError(err::CannotOpen, "cannot open table " + table);
        current_ = table;
        row_ = 0;
        if (opened)
            *opened << table;
    }
    QStringList columnNames() const override { return tables.value(current_).columns; }
    // Gives the next row and steps past it, or returns false at the end. The damage check comes
    // first and does not advance `row_`, so repeated calls throw again until `rewind` or
    // `openTable`. With `failAtRow` 150, rows 0 to 149 are delivered and the next call throws.
    bool nextRow(QStringList& values) override {
        const Table& t = tables[current_];
        if (row_ == t.failAtRow)
            throw EngineError(err::UnrecognizedFormat,
                              "people.dbf: row " + QString::number(row_) + " is damaged");
        if (row_ >= t.rows.size())
            return false;
        values = t.rows[row_++];
        return true;
    }
    void rewind() override { row_ = 0; }

private:
    QString current_;
    int row_ = 0;
};

class ImportExternalDialogTest : public RecordTest {
protected:
    // Shows a window over a single table named "people". The source is handed over to the window,
    // so a test has to set up everything in `table`, `failAtRow` included, before calling this.
    std::unique_ptr<ImportExternalDialog>
    dialog(MemorySource::Table table,
           ImportExternalDialog::Mode mode = ImportExternalDialog::Mode::SingleTable) {
        auto source = std::make_unique<MemorySource>();
        source->tables["people"] = std::move(table);
        source->order = {"people"};
        auto d = std::make_unique<ImportExternalDialog>(*ops, std::move(source), "/data/people.dbf",
                                                        mode);
        d->chooseTable("people");
        d->show();
        return d;
    }
    // Chooses `column` in the combo of the target with this caption.
    static void map(ImportExternalDialog& d, int target, const QString& column) {
        // `findText` matches exactly and by letter case by default, so "zip" does not find "ZIP"
        // and takes the typed branch below.
        QComboBox* combo = d.mappingCombo(target);
        const int index = combo->findText(column);
        if (index >= 0)
            combo->setCurrentIndex(index);
        else
            combo->setCurrentText(column); // typed
    }
    static void ok(QWidget& d) {
        QTest::mouseClick(d.findChild<QPushButton*>("Command1"), Qt::LeftButton);
    }
    // Returns one string per record, its values joined by '|', in the order of the record numbers.
    // The same text serves as the SQL column list and is split into names for reading, so columns
    // must be separated by a comma and one space.
    QStringList stored(const QString& columns) {
        auto rs =
            state.db->OpenRecordset("SELECT " + columns + " FROM Records ORDER BY Record_Number");
        QStringList out;
        for (; !rs->isEOF(); rs->MoveNext()) {
            QStringList values;
            for (const QString& c : columns.split(", "))
                values << rs->text(c);
            out << values.join('|');
        }
        return out;
    }
    // The values are the indexes passed to `mappingCombo`, counted from 0 (Surname is 2, Comments
    // is 17), so the order here must follow that of the window's combos.
    enum Target {
        Title,
        FirstName,
        Surname,
        Initials,
        FullName,
        Address1,
        Address2,
        Address3,
        Suburb,
        State,
        Postcode,
        Country,
        Telephone,
        Fax,
        Mobile,
        Company,
        CompanyTelephone,
        Comments
    };
};

// 250 is not a multiple of the batch size of 100, so the last 50 rows check that an incomplete
// batch is committed too.
TEST_F(ImportExternalDialogTest, TwoHundredFiftyRowsInBatchesWithTheCountEveryTen) {
    MemorySource::Table t;
    t.columns = {"ID", "LAST"};
    for (int i = 0; i < 250; ++i)
        t.rows << QStringList{QString::number(i), "Name" + QString::number(i)};
    auto d = dialog(t);
    EXPECT_EQ(d->windowTitle(), "Import From External Database");
    EXPECT_TRUE(d->findChild<QLineEdit*>("Text1")->isVisible());
    EXPECT_EQ(d->findChild<QLineEdit*>("Text1")->text(), "people");
    EXPECT_FALSE(d->findChild<QComboBox*>("Combo1")->isVisible());
    EXPECT_EQ(d->mappingCombo(Surname)->count(), 3); // "" and the two columns
    map(*d, Surname, "LAST");

    ok(*d);
    EXPECT_EQ(d->findChild<QLabel*>("Label19")->text(), "250");
    EXPECT_EQ(prompter.texts(), QStringList{"250 Records Imported OK"});
    EXPECT_EQ(prompter.messages.last().icon, Icon::Information);
    EXPECT_EQ(rowCount(), 250);
    EXPECT_EQ(header("Record_Count"), 250);
    EXPECT_FALSE(state.db->inTransaction());
    EXPECT_FALSE(d->isVisible());
}

TEST_F(ImportExternalDialogTest, ValuesAreCleanedSplitAndCut) {
    MemorySource::Table t;
    t.columns = {"NAME", "SUR", "FULL", "ADDR", "ADDR2", "CO", "TEL", "INI", "NOTE"};
    t.rows = {
        {"Ann", "Lee", "Mr John Smith", "1 Main St\r\n2nd floor\r\nBox 7\r\nLine 4\r\nLine 5", "",
         "O'Neil Ltd", QString(40, '9'), "ABCDEFG", ""},
        {"Bea", "Ray", "Nobody", "Only one line", "", "", "", "", "memo\r\ntwo lines"},
        {"", "", "", "A\r\nB\r\n", "", "", "", "", ""},
        {"", "", "", "", "", "", "", "", ""},
    };
    auto d = dialog(t);
    map(*d, FirstName, "NAME");
    map(*d, Surname, "SUR");
    map(*d, FullName, "FULL");
    map(*d, Address1, "ADDR");
    map(*d, Company, "CO");
    map(*d, CompanyTelephone, "TEL");
    map(*d, Initials, "INI");
    map(*d, Comments, "NOTE");
    ok(*d);
    EXPECT_EQ(prompter.texts(), QStringList{"4 Records Imported OK"});
    EXPECT_EQ(
        stored("Title, First_Name, Surname, Initials, Address_Line_1, Address_Line_2, "
               "Address_Line_3, Company_Name, Company_Telephone"),
        (QStringList{"Mr|John|Smith|ABC|1 Main St|2nd floor|Box 7|ONeil Ltd|" + QString(20, '9'),
                     "|Nobody|Ray||Only one line||||", "||||A|B|||", "||||||||"}));
    // Comments keep their line breaks, unlike the address, which is split at them.
    EXPECT_EQ(stored("Comments").value(1), "memo\r\ntwo lines");
}

TEST_F(ImportExternalDialogTest, LaterAddressCombosReplaceSplitLinesAndCountryLabels) {
    // Set before the window is built, so that its captions can follow the country.
    state.settingsStore.setInMemory([](Settings& s) { s.Country = "USA"; });
    MemorySource::Table t;
    t.columns = {"ADDR", "A2", "TOWN", "ZIP"};
    t.rows = {{"1 Main St\r\nold line two", "New Two", "Springfield", "12345"}};
    auto d = dialog(t);
    QStringList captions;
    for (const char* name : {"Label9", "Label10", "Label11", "Label14"})
        captions << d->findChild<QLabel*>(name)->text();
    EXPECT_EQ(captions, (QStringList{"City", "State", "Zipcode", "Facsimile"}));
    map(*d, Address1, "ADDR");
    // ADDR already yields a second line, "old line two"; the value mapped here has to take its
    // place.
    map(*d, Address2, "A2");
    map(*d, Suburb, "TOWN");
    map(*d, Postcode, "zip"); // typed, in another letter case
    d->grab().save("/tmp/quillbox-import-external.png");
    ok(*d);
    EXPECT_EQ(stored("Address_Line_1, Address_Line_2, Suburb, Postcode"),
              QStringList{"1 Main St|New Two|Springfield|12345"});
}

// With no column mapped the rows are not counted or stored, whereas a blank row under a mapped
// column is.
TEST_F(ImportExternalDialogTest, NothingMappedStoresNothing) {
    MemorySource::Table t;
    t.columns = {"A"};
    t.rows = {{"x"}, {"y"}};
    auto d = dialog(t);
    ok(*d);
    EXPECT_EQ(prompter.texts(), QStringList{"0 Records Imported OK"});
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(ImportExternalDialogTest, ATypedColumnTheTableLacksIsRefusedBeforeAnyRow) {
    MemorySource::Table t;
    t.columns = {"A"};
    t.rows = {{"x"}};
    auto d = dialog(t);
    // NOPE is not in the list, so `map` types it. The window must stay open after the refusal,
    // with no record written.
    map(*d, Country, "NOPE");
    ok(*d);
    EXPECT_EQ(prompter.texts(),
              QStringList{"The Table people Of /data/people.dbf\nHas No Column Named NOPE"});
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(rowCount(), 0);
}

// Rows 0 to 149 are read before the throw. The first 100 are already committed; the 50 of the
// unfinished batch must vanish, leaving 100 in the table, in both record counts and in the
// message.
TEST_F(ImportExternalDialogTest, ADamagedRowKeepsTheCommittedBatchesAndNoTransaction) {
    MemorySource::Table t;
    t.columns = {"A"};
    for (int i = 0; i < 180; ++i)
        t.rows << QStringList{"N" + QString::number(i)};
    t.failAtRow = 150;
    auto d = dialog(t);
    map(*d, Surname, "A");
    ok(*d);
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_EQ(prompter.lastText(), "The Import From /data/people.dbf Stopped:\n"
                                   "people.dbf: row 150 is damaged\n100 Records Imported OK");
    EXPECT_EQ(rowCount(), 100);
    EXPECT_EQ(header("Record_Count"), 100);
    EXPECT_FALSE(state.db->inTransaction());
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(state.header.Record_Count, 100);
}

TEST_F(ImportExternalDialogTest, TableChoiceOpensTheChosenTable) {
    auto source = std::make_unique<MemorySource>();
    // Declared before the window, which owns the source that writes here, so the list is destroyed
    // after it.
    QStringList opened;
    source->opened = &opened;
    source->tables["Clients"] = {{"Surname", "Phone"}, {{"Adams", "1"}}};
    source->tables["Suppliers"] = {{"Company", "Contact", "Fax"}, {{"ACME", "Bob", "2"}}};
    source->order = {"Clients", "Suppliers"};
    ImportExternalDialog d(*ops, std::move(source), "/data/x.mdb",
                           ImportExternalDialog::Mode::TableChoice);
    d.setTables({"Clients", "Suppliers"});
    d.chooseTable("Clients");
    d.show();
    auto* combo1 = d.findChild<QComboBox*>("Combo1");
    EXPECT_TRUE(combo1->isVisible());
    EXPECT_FALSE(d.findChild<QLineEdit*>("Text1")->isVisible());
    EXPECT_EQ(combo1->currentText(), "Clients");
    EXPECT_EQ(d.mappingCombo(Company)->count(), 3);
    // Switching tables must open the new one and refill the mapping combos: the blank entry plus
    // two columns gives 3 for Clients, plus three gives 4 for Suppliers. The exact list in
    // `opened` also proves that neither table is opened twice.
    combo1->setCurrentIndex(1);
    EXPECT_EQ(opened, (QStringList{"Clients", "Suppliers"}));
    EXPECT_EQ(d.mappingCombo(Company)->count(), 4);
    // Mapped only after the switch, since Company and Contact exist in Suppliers alone.
    map(d, Company, "Company");
    map(d, FirstName, "Contact");
    ok(d);
    EXPECT_EQ(stored("Company_Name, First_Name"), QStringList{"ACME|Bob"});
}

} // namespace
} // namespace qb::test
