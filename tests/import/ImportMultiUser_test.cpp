// An import while another real program (quillbox_peer) adds and saves records
// in the same database file: every row arrives once, with its own number, for
// each text format the import reads.
#include "data/RecordTestFixture.h"
#include "import/TextImport.h"
#include "support/PeerProcess.h"

#include <QFile>
#include <functional>

namespace qb::test {
namespace {

TEST_F(RecordTest, ImportBesideAnotherProgramAddingRecords) {
    constexpr int Records = 600;
    constexpr int PeerRecords = 150;
    using Run = std::function<TextImportResult(RecordOperations&, const QString&)>;
    // Each case pairs a way to write one record with the import that reads it back, so the loop
    // below stays the same for all formats. The lambdas in `record` capture nothing, which is what
    // lets them convert to a plain function pointer.
    const struct {
        const char* name; // the imported surnames' prefix
        const char* peerUser;
        QByteArray head;
        QByteArray (*record)(int i);
        Run run;
    } cases[] = {
        {"Delimited", "bob", "",
         [](int i) { return "Delimited-" + QByteArray::number(i) + ",Ann\r\n"; },
         [](RecordOperations& importOps, const QString& path) {
             return RunDelimitedImport(importOps, path, {{"Surname", "First Name"}, ",", "\""}, {});
         }},
        {"VCard", "carol", "",
         [](int i) {
             return "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann VCard-" + QByteArray::number(i) +
                    "\r\nN:VCard-" + QByteArray::number(i) + ";Ann;;;\r\nEND:VCARD\r\n";
         },
         [](RecordOperations& importOps, const QString& path) {
             return RunVCardImport(importOps, path, {});
         }},
        {"Csv", "dave", "Last Name,First Name\r\n",
         [](int i) { return "\"Csv-" + QByteArray::number(i) + "\",Ann\r\n"; },
         [](RecordOperations& importOps, const QString& path) {
             return RunCsvImport(importOps, path, {"Surname", "First Name"}, {});
         }},
    };
    // Carries on across the cases because the database is not emptied between them: 750 records
    // after the first, 1500 after the second, 2250 after the third.
    int total = 0;
    for (const auto& c : cases) {
        QByteArray text = c.head;
        for (int i = 0; i < Records; ++i)
            text += c.record(i);
        const QString path = root() + "/people-" + c.name;
        {
            // The inner block closes the file before the import opens it, so that no text is left
            // in the write buffer.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        prompter.messages.clear();

        PeerProcess peer(QStringLiteral(QUILLBOX_PEER_PATH),
                         {QStringLiteral("add-records"), dbPath(), QString::number(PeerRecords),
                          QLatin1String(c.peerUser)});
        // The peer is held at "ready" until send() releases it just before the import starts;
        // without this handshake it might finish its saves too early to overlap.
        ASSERT_EQ(peer.line(), QStringLiteral("ready")) << c.name;
        peer.send();
        // The peer's saves run while the import goes on; each of its records
        // waits for the import's batch to commit, and each batch for its saves.
        const TextImportResult r = c.run(*ops, path);
        // The peer may still be saving when the import returns. Its end has to be awaited before
        // anything is counted, or the totals would depend on timing.
        EXPECT_EQ(peer.untilOutcome().last(), QStringLiteral("done")) << c.name;
        EXPECT_EQ(peer.finish(), 0) << c.name;
        total += Records + PeerRecords;

        EXPECT_EQ(r.end, TextImportEnd::Finished) << c.name;
        EXPECT_EQ(r.imported, Records) << c.name;
        EXPECT_EQ(prompter.lastText(), QString::number(Records) + " Records Imported") << c.name;
        // The wildcard is * here, not %. Counting by prefix singles out this case's imported rows
        // from the peer's and from earlier cases.
        EXPECT_EQ(state.db
                      ->scalar("SELECT COUNT(*) FROM Records WHERE Surname LIKE ?",
                               {QString::fromLatin1(c.name) + "-*"})
                      .toInt(),
                  Records)
            << c.name;
        // As many different surnames as rows means that no record was stored twice, by either
        // program.
        EXPECT_EQ(state.db->scalar("SELECT COUNT(DISTINCT Surname) FROM Records").toInt(), total)
            << c.name;
        EXPECT_EQ(rowCount(), total) << c.name;
        // Two programs taking the same number would make this smaller than the row count.
        EXPECT_EQ(state.db->scalar("SELECT COUNT(DISTINCT Record_Number) FROM Records").toInt(),
                  total)
            << c.name;
        // The header's count and next number are shared by both programs, so an update lost by
        // either would show here even with all rows present.
        EXPECT_EQ(header("Record_Count"), total) << c.name;
        EXPECT_EQ(header("Next_Record_Number"),
                  state.db->scalar("SELECT MAX(Record_Number) FROM Records").toInt() + 1)
            << c.name;
        // A transaction left open would keep the peer of the next case waiting.
        EXPECT_FALSE(state.db->inTransaction()) << c.name;
    }
}

} // namespace
} // namespace qb::test
