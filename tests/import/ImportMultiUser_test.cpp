// An import while another real program (quillbox_peer) adds and saves records
// in the same database file: every row arrives once, with its own number.
#include "data/RecordTestFixture.h"
#include "import/TextImport.h"
#include "support/PeerProcess.h"

#include <QFile>

namespace qb::test {
namespace {

TEST_F(RecordTest, ImportBesideAnotherProgramAddingRecords) {
    constexpr int Lines = 600;
    constexpr int PeerRecords = 150;
    QByteArray text;
    for (int i = 0; i < Lines; ++i)
        text += "Imported-" + QByteArray::number(i) + ",Ann\r\n";
    const QString path = root() + "/people.csv";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    PeerProcess peer(QStringLiteral(QUILLBOX_PEER_PATH),
                     {QStringLiteral("add-records"), dbPath(), QString::number(PeerRecords),
                      QStringLiteral("bob")});
    ASSERT_EQ(peer.line(), QStringLiteral("ready"));
    peer.send();
    // The peer's saves run while the import goes on; each of its records
    // waits for the import's batch to commit, and each batch for its saves.
    ImportProgress progress;
    const TextImportResult r =
        RunDelimitedImport(*ops, path, {{"Surname", "First Name"}, ",", "\""}, progress);
    EXPECT_EQ(peer.untilOutcome().last(), QStringLiteral("done"));
    EXPECT_EQ(peer.finish(), 0);

    EXPECT_EQ(r.end, TextImportEnd::Finished);
    EXPECT_EQ(r.imported, Lines);
    EXPECT_EQ(prompter.lastText(), QString::number(Lines) + " Records Imported");
    EXPECT_EQ(
        state.db->scalar("SELECT COUNT(*) FROM Records WHERE Surname LIKE 'Imported-*'").toInt(),
        Lines);
    EXPECT_EQ(state.db->scalar("SELECT COUNT(DISTINCT Surname) FROM Records").toInt(),
              Lines + PeerRecords);
    EXPECT_EQ(rowCount(), Lines + PeerRecords);
    EXPECT_EQ(state.db->scalar("SELECT COUNT(DISTINCT Record_Number) FROM Records").toInt(),
              Lines + PeerRecords);
    EXPECT_EQ(header("Record_Count"), Lines + PeerRecords);
    EXPECT_EQ(header("Next_Record_Number"),
              state.db->scalar("SELECT MAX(Record_Number) FROM Records").toInt() + 1);
    EXPECT_FALSE(state.db->inTransaction());
}

} // namespace
} // namespace qb::test
