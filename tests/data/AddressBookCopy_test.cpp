// The address book copied between a database file and a server's database,
// both ways.
#include "data/AddressBookCopy.h"
#include "data/AnywhereSearch.h"
#include "data/DatabaseFiles.h"
#include "data/RecordHistory.h"
#include "data/RecordsTable.h"
#include "data/Schema.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "engine/WriteTransaction.h"
#include "support/ServerDatabase.h"
#include "support/TestEnv.h"

namespace qb::test {
namespace {

// Each test starts from a filled database file and a server on which the test itself creates the
// address book. SetUp leaves the file with four live records and one in the trash, so a copy has
// both kinds to carry. Without a server it skips before the file is made.
class AddressBookCopyTest : public TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        server.emplace();
        if (!server->ok())
            GTEST_SKIP() << ServerDatabase::SkipReason;
        std::array<ExtraFieldDefinition, 10> defs;
        defs[0] = {QStringLiteral("E-mail"), QStringLiteral("40")};
        defs[3] = {QStringLiteral("Birthday"), QStringLiteral("10")};
        file = Database::create(dbPath());
        createAddressSchema(*file, defs);
        // The values hold an apostrophe, letters outside ASCII, a line break, double quotes and a
        // percent sign, so a copy that mangled text on its way would fail the field by field
        // comparison.
        const QStringList surnames = {QStringLiteral("Müller"), QStringLiteral("O'Neil"),
                                      QStringLiteral("Smith"), QStringLiteral("Øster"),
                                      QStringLiteral("Adams")};
        WriteTransaction t(*file);
        // Numbers run 2, 5, 8, 11, 14 (i * 3 + 2), and the Header's next number is 20. A copy that
        // numbered its records afresh would therefore differ from the source.
        for (int i = 0; i < surnames.size(); ++i)
            file->Execute(QStringLiteral("INSERT INTO Records (Record_Number, Surname, "
                                         "First_Name, Telephone, Comments, Extra_Field_1, "
                                         "Locked_Flag) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                          {i * 3 + 2, surnames[i], QStringLiteral("Anna %1").arg(i),
                           QStringLiteral("(03) 9555 00%1").arg(i),
                           QStringLiteral("line one\nline \"two\" 100%"),
                           QStringLiteral("anna%1@example.org").arg(i),
                           i == 1 ? QStringLiteral("bob") : QString()});
        file->Execute(
            QStringLiteral("UPDATE Header SET Record_Count = 5, Next_Record_Number = 20"));
        t.commit();
        // Comes after the commit, when the records are stored. Number 5 is O'Neil (i = 1), who
        // goes to the trash with carol as the one who deleted him.
        RecordsTable(*file).remove(5, QStringLiteral("carol"));
    }
    void TearDown() override {
        // The file is closed before the server goes. After a skip it is still null, which reset()
        // accepts; GoogleTest calls TearDown even then.
        file.reset();
        server.reset();
        TestEnv::TearDown();
    }

    // Every field of every record and of the Header, in record order.
    static QList<QVariantList> contents(Database& db) {
        QList<QVariantList> rows;
        auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Records ORDER BY Record_Number"));
        for (; !rs->isEOF(); rs->MoveNext()) {
            QVariantList row;
            for (const QString& c : recordsColumnNames())
                row << rs->text(c);
            rows << row;
        }
        // The Header becomes the last row, after the records, so a caller that changes record rows
        // must stop one short of the end.
        auto header = db.OpenRecordset(QStringLiteral("Header"));
        QVariantList h;
        for (const QString& c : headerColumnNames())
            h << header->text(c);
        rows << h;
        return rows;
    }

    std::optional<ServerDatabase> server;
    std::unique_ptr<Database> file;
};

TEST_F(AddressBookCopyTest, AFileGoesToAServerAndBackWhole) {
    QList<QVariantList> expected = contents(*file);
    // Claims stay behind.
    const int locked = int(recordsColumnNames().indexOf(QStringLiteral("Locked_Flag")));
    // The last row holds the Header's columns and is left out: with four records the list has five
    // rows and r runs from 0 to 3. The column index fits because contents() lists values in
    // recordsColumnNames() order.
    for (qsizetype r = 0; r + 1 < expected.size(); ++r)
        expected[r][locked] = QString();

    std::unique_ptr<Database> onServer = Database::create(server->uri());
    const AddressBookCopied there = copyAddressBook(*file, *onServer);
    EXPECT_EQ(there.records, 4);
    EXPECT_EQ(there.trashed, 1);
    EXPECT_EQ(addressBookCopiedText(there, QStringLiteral("the server")),
              QStringLiteral("4 records (and 1 deleted record) were copied to the server."));
    EXPECT_EQ(contents(*onServer), expected);
    EXPECT_EQ(onServer
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM Records_Trash WHERE "
                                          "Deleted_By = 'carol' AND Surname = 'O''Neil'"))
                  .toInt(),
              1);
    // The server's search finds the copied records at once.
    EXPECT_TRUE(hasAnywhereIndex(*onServer));

    // And back into a new file, which the program takes as its own.
    const QString back = root() + QStringLiteral("/back.mdb");
    {
        std::unique_ptr<Database> copy = Database::create(back);
        const AddressBookCopied home = copyAddressBook(*onServer, *copy);
        EXPECT_EQ(home.records, 4);
        EXPECT_EQ(home.trashed, 1);
        EXPECT_EQ(contents(*copy), expected);
        // A deleted record comes back from the trash under its number.
        const qint64 id =
            copy->scalar(QStringLiteral("SELECT Trash_Id FROM Records_Trash")).toLongLong();
        // 5 is the number O'Neil had before SetUp removed him, so it has survived both copies.
        EXPECT_EQ(trash::restore(*copy, id), 5);
    }
    EXPECT_EQ(quillboxDatabaseProblem(back, true), QString());
}

TEST_F(AddressBookCopyTest, ACopyIntoAnAddressBookThatIsThereFailsAndLeavesItAsItWas) {
    std::unique_ptr<Database> onServer = Database::create(server->uri());
    copyAddressBook(*file, *onServer);
    const QList<QVariantList> before = contents(*onServer);
    // Stays 0 unless the second copy throws an EngineError, so the check below also fails when
    // nothing is thrown.
    int number = 0;
    try {
        copyAddressBook(*file, *onServer);
    } catch (const EngineError& e) {
        number = e.number();
    }
    EXPECT_NE(number, 0);
    EXPECT_EQ(contents(*onServer), before);
}

} // namespace
} // namespace qb::test
