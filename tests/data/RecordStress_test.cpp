// Several real programs (under different accounts when the test runs as
// root) adding, claiming, editing, saving, deleting and cleaning records in
// one file at once, one of them holding the write lock past the others' busy
// wait now and then. Afterwards the file itself must show that no save
// overwrote another user's change, that the counters are exact and that the
// file is sound.
#include "data/RecordTestFixture.h"
#include "support/OtherAccounts.h"
#include "support/PeerProcess.h"

#include <QFile>
#include <iostream>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace qb::test {
namespace {

struct Mark {
    int number;
    QString column;
    QString mark;
};

// On a file four programs, on a server six.
class RecordStressTest : public RecordTest, public ::testing::WithParamInterface<EngineForm> {
protected:
    EngineForm engineForm() const override { return GetParam(); }
};

TEST_P(RecordStressTest, BusyUsersNeverOverwriteEachOthersChanges) {
    constexpr int Initial = 16;
    for (int i = 0; i < Initial; ++i)
        addRecord(QStringLiteral("Start-%1").arg(i));
    ops->StartNewRecord();

    const bool onServer = GetParam() == EngineForm::Server;
    if (!onServer)
        shareFolder();

    // p1 also cleans, p2 also holds the write lock for 1.5 busy waits.
    const QStringList extras[] = {
        {QStringLiteral("enhance")}, {QStringLiteral("holder")}, {}, {}, {}, {}};
    std::vector<std::unique_ptr<PeerProcess>> peers;
    for (int i = 0; i < (onServer ? 6 : 4); ++i) {
        const QString name = QStringLiteral("qbpeer%1").arg(i + 1);
        const std::optional<Account> account = otherAccount(name);
        peers.push_back(std::make_unique<PeerProcess>(
            QStringLiteral(QUILLBOX_PEER_PATH),
            QStringList{QStringLiteral("stress"), location(), name, QString::number(17 + i),
                        QStringLiteral("12"), QStringLiteral("300")} +
                extras[i],
            account ? account->uid : -1, account ? account->gid : -1));
    }
    for (auto& p : peers)
        ASSERT_EQ(p->line(), QStringLiteral("ready"));
    for (auto& p : peers)
        p->send();

    int added = 0;
    int deleted = 0;
    std::vector<Mark> marks;
    for (auto& p : peers) {
        for (QString line = p->line();; line = p->line()) {
            const QStringList f = line.split(QLatin1Char(' '));
            if (f[0] == QLatin1String("added"))
                ++added;
            else if (f[0] == QLatin1String("deleted"))
                ++deleted;
            else if (f[0] == QLatin1String("mark") && f.size() == 4)
                marks.push_back({f[1].toInt(), f[2], f[3]});
            else {
                EXPECT_EQ(line, QStringLiteral("done"));
                break;
            }
        }
        EXPECT_EQ(p->finish(), 0);
    }
    std::cout << "stress run: " << added << " added, " << deleted << " deleted, " << marks.size()
              << " marks saved\n";
    // The run did real work of every kind.
    EXPECT_GT(added, 3);
    EXPECT_GT(deleted, 1);
    EXPECT_GT(marks.size(), 20u);

    Database& db = *state.db;
    // Every mark a save wrote is still in its record, unless that record was
    // deleted: no save wrote over a change another user had made.
    int checked = 0;
    for (const Mark& m : marks) {
        const QVariant value =
            db.scalar(QStringLiteral("SELECT ") + m.column +
                          QStringLiteral(" FROM Records WHERE Record_Number = ?"),
                      {m.number});
        if (value.isNull() &&
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM Records WHERE Record_Number = ?"),
                      {m.number})
                    .toInt() == 0)
            continue;
        ++checked;
        EXPECT_TRUE(value.toString().split(QLatin1Char(' ')).contains(m.mark))
            << "record " << m.number << " " << m.column.toStdString() << " lost "
            << m.mark.toStdString() << ": " << value.toString().toStdString();
    }
    EXPECT_GT(checked, 10);

    // Counts exact, numbers free, no claim left behind, the file sound.
    const int rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Records")).toInt();
    EXPECT_EQ(rows, Initial + added - deleted);
    EXPECT_EQ(header(QStringLiteral("Record_Count")), rows);
    EXPECT_GT(header(QStringLiteral("Next_Record_Number")),
              db.scalar(QStringLiteral("SELECT MAX(Record_Number) FROM Records")).toInt());
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT COUNT(DISTINCT Record_Number) FROM Records")).toInt(),
        rows);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Records WHERE Locked_Flag IS NOT NULL "
                                       "AND Locked_Flag <> ''"))
                  .toInt(),
              0);
    if (!onServer) {
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                  QStringLiteral("ok"));
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, RecordStressTest,
                         ::testing::Values(EngineForm::File, EngineForm::Server), engineFormName);

} // namespace
} // namespace qb::test
