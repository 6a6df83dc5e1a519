#include "engine/Database.h"
#include "engine/postgres/PgConnection.h"
#include "engine/postgres/PgResult.h"
#include "engine/postgres/PgTestCluster.h"

#include <gtest/gtest.h>

using namespace qb;

namespace {

class WriteCounterTest : public qb::test::PgTest {
protected:
    // Each session's count of a table's rows ("") or of a column.
    QString counts() {
        const PgResult r = owner().exec(QStringLiteral(
            "SELECT writer, tbl, col, n FROM qb_writes ORDER BY writer = 0, tbl, col, writer"));
        QStringList lines;
        for (int row = 0; row < r.rowCount(); ++row)
            lines << (r.value(row, 0).toInt() == 0 ? QStringLiteral("ended")
                                                   : QStringLiteral("open")) +
                         QLatin1Char(' ') + r.value(row, 1).toString() + QLatin1Char('.') +
                         r.value(row, 2).toString() + QLatin1Char('=') + r.value(row, 3).toString();
        return lines.join(QLatin1Char(' '));
    }
};

// The server counts what each session changed: rows, or the columns whose
// values an update changed, once a transaction; the counts of an ended
// session are kept, folded together, when the next program opens.
TEST_F(WriteCounterTest, EachSessionsChangesAreCountedByTableAndColumn) {
    {
        auto db = Database::create(uri());
        db->Execute(QStringLiteral("CREATE TABLE Records (Record_Number LONG, Surname TEXT (50), "
                                   "Telephone TEXT (20), Locked_Flag TEXT (20))"));
        db->BeginTrans();
        for (int n = 1; n <= 3; ++n)
            db->Execute(
                QStringLiteral("INSERT INTO Records (Record_Number, Surname) VALUES (?, ?)"),
                {n, QStringLiteral("Name")});
        db->CommitTrans();
        EXPECT_EQ(counts(), QStringLiteral("open records.=1"));

        // A claim, and a save that writes the surname unchanged.
        db->Execute(QStringLiteral("UPDATE Records SET Locked_Flag = ? WHERE Record_Number = 1"),
                    {QStringLiteral("me")});
        db->Execute(QStringLiteral("UPDATE Records SET Surname = ?, Telephone = ?, Locked_Flag = "
                                   "'' WHERE Record_Number = 1"),
                    {QStringLiteral("Name"), QStringLiteral("555")});
        // No row changed, and a write by another tool.
        db->Execute(QStringLiteral("UPDATE Records SET Surname = 'x' WHERE Record_Number = 9"));
        owner().exec(
            QStringLiteral("UPDATE records SET surname = 'Other' WHERE record_number = 2"));
        EXPECT_EQ(counts(), QStringLiteral("open records.=1 open records.locked_flag=2 open "
                                           "records.surname=1 open records.telephone=1"));
    }
    // An update of many rows counts as changing the rows.
    owner().exec(QStringLiteral("INSERT INTO records (record_number) SELECT n FROM "
                                "generate_series(10, 1010) AS n"));
    owner().exec(QStringLiteral("UPDATE records SET telephone = '1'"));
    owner().exec(QStringLiteral("DELETE FROM records WHERE record_number >= 3"));
    // The program's session has ended; the owner's is open.
    auto again = Database::open(uri());
    EXPECT_EQ(counts(), QStringLiteral("open records.=3 open records.surname=1 ended records.=1 "
                                       "ended records.locked_flag=2 ended records.telephone=1"));
}

} // namespace
