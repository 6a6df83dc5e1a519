// The search index's run of new rows (fulltext::InsertRun): rows indexed
// together before the commit, never a file committed with rows missing from
// the index, and the index a run leaves the same as the triggers leave it.
#include "engine/Database.h"
#include "engine/EngineTestSupport.h"
#include "engine/SearchText.h"
#include "engine/Statement.h"
#include "engine/sqlite/FullTextIndex.h"
#include "support/TestEnv.h"

#include <QDir>
#include <algorithm>
#include <functional>

namespace qb::test {
namespace {

// Each test starts with an empty People table that is already indexed, so a plain insert goes
// through the triggers unless a run has begun. The helpers take the database as an argument
// because tests compare two connections to one file, or two files.
class SearchInsertRunTest : public TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        QDir().mkpath(dbFolder());
        layout.table = QStringLiteral("People");
        layout.keyColumn = QStringLiteral("Id");
        layout.textColumns = {QStringLiteral("Name"), QStringLiteral("Phone")};
        layout.phoneColumns = {QStringLiteral("Phone")};
        // Comes last because peopleFile() builds the index from the layout filled in above.
        db = peopleFile(dbPath());
    }
    std::unique_ptr<Database> peopleFile(const QString& path) {
        auto file = Database::create(path);
        file->Execute(
            QStringLiteral("CREATE TABLE People(Id INTEGER, Name TEXT (40), Phone TEXT (20))"));
        EXPECT_TRUE(file->createSearchIndex(layout));
        return file;
    }
    // Plain SQL that knows nothing of a run: a run takes in whatever is inserted on its connection
    // between begin() and finish().
    static void insert(Database& into, const QVariant& id, const QString& name,
                       const QString& phone = {}) {
        into.Execute(QStringLiteral("INSERT INTO People (Id, Name, Phone) VALUES (?, ?, ?)"),
                     {id, name, phone});
    }
    QVector<qint64> search(Database& in, const QString& word) {
        // Folds the word first, so tests may search with capitals or accents.
        auto matches = in.searchAnywhere(layout, {{searchtext::folded(word)}, {}});
        QVector<qint64> ids;
        while (!matches->atEnd())
            ids += matches->fetch(1000);
        return ids;
    }
    // What the index holds, row by row: "rowid|words|digits".
    static QStringList indexRows(Database& in) {
        // Reads the index table itself, past the search, so a wrong stored text shows even where a
        // search would still find the row. The rowid is the row's key.
        Statement st(in, QStringLiteral("SELECT rowid, words, digits FROM People_Search ORDER BY "
                                        "rowid"));
        QStringList rows;
        while (st.step())
            rows << st.value(0).toString() + QLatin1Char('|') + st.value(1).toString() +
                        QLatin1Char('|') + st.value(2).toString();
        return rows;
    }
    // The insert is a command to SQLite's full-text engine and stores no row; it fails if the
    // index is inconsistent. Any error counts as damage here.
    static QString integrity(Database& in) {
        return engineErrorOf([&] {
                   in.Execute(QStringLiteral(
                       "INSERT INTO People_Search (People_Search) VALUES ('integrity-check')"));
               }) == 0
                   ? QStringLiteral("ok")
                   : QStringLiteral("damaged");
    }

    SearchIndexLayout layout;
    std::unique_ptr<Database> db;
};

TEST_F(SearchInsertRunTest, ItsRowsAreFoundByAnotherConnectionOnceItCommits) {
    insert(*db, 1, QStringLiteral("Ann Before"));
    auto other = Database::open(dbPath());
    db->BeginTrans();
    {
        // The run lives inside an open transaction, and its finish() has to come before the
        // commit.
        fulltext::InsertRun run(*db, layout);
        run.begin();
        ASSERT_TRUE(run.active());
        for (int id = 2; id <= 250; ++id)
            insert(*db, id, QStringLiteral("Zed %1").arg(id),
                   QStringLiteral("(02) 5550-%1").arg(id));
        // Row by row the trigger leaves them; the run indexes them at its end.
        EXPECT_EQ(search(*db, QStringLiteral("zed")), QVector<qint64>{});
        run.finish();
        EXPECT_EQ(search(*db, QStringLiteral("zed")).size(), 249);
        EXPECT_EQ(search(*other, QStringLiteral("zed")), QVector<qint64>{}); // not committed
    }
    db->CommitTrans();
    const QVector<qint64> found = search(*other, QStringLiteral("zed"));
    // Ids 2 to 250 make 249 rows; row 1 was indexed by the trigger and has another name.
    ASSERT_EQ(found.size(), 249);
    EXPECT_EQ(found.front(), 2);
    EXPECT_EQ(found.back(), 250);
    // The run fills the digits as well as the words: "(02) 5550-123" is found as 025550123.
    EXPECT_EQ(search(*other, QStringLiteral("025550123")), QVector<qint64>{123});
    // No mark stays behind: another program's new row is indexed by the trigger.
    insert(*other, 251, QStringLiteral("Zebedee After"));
    EXPECT_EQ(search(*db, QStringLiteral("zebedee")), QVector<qint64>{251});
    EXPECT_EQ(integrity(*db), QStringLiteral("ok"));
}

TEST_F(SearchInsertRunTest, ATransactionWithARunNotFinishedNeverCommits) {
    const struct {
        const char* name;
        bool dropRunFirst;
    } cases[] = {{"run still open at the commit", false}, {"run dropped unfinished", true}};
    int id = 1;
    for (const auto& c : cases) {
        db->BeginTrans();
        // Held by pointer so that one case can destroy the run before the commit and the other
        // after the rollback.
        auto run = std::make_unique<fulltext::InsertRun>(*db, layout);
        run->begin();
        insert(*db, id++, QStringLiteral("Lagging"));
        if (c.dropRunFirst)
            run.reset();
        // Dropping a run doesn't count as finishing it, so both cases must fail here. The failed
        // commit leaves the transaction to be rolled back, which takes the "Lagging" row with it.
        EXPECT_NE(engineErrorOf([&] { db->CommitTrans(); }), 0) << c.name;
        db->Rollback();
        run.reset();
        EXPECT_FALSE(db->inTransaction()) << c.name;
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM People")).toInt(), 0) << c.name;

        // The file goes on as before: a plain write is indexed, and a finished
        // run commits.
        insert(*db, 100 + id, QStringLiteral("Plain %1").arg(id));
        EXPECT_EQ(search(*db, QStringLiteral("plain %1").arg(id)), QVector<qint64>{100 + id})
            << c.name;
        db->BeginTrans();
        {
            fulltext::InsertRun finished(*db, layout);
            finished.begin();
            insert(*db, 200 + id, QStringLiteral("Finished %1").arg(id));
            finished.finish();
        }
        db->CommitTrans();
        EXPECT_EQ(search(*db, QStringLiteral("finished %1").arg(id)), QVector<qint64>{200 + id})
            << c.name;
        // The next case expects a count of 0 after its rollback, so the table has to be empty
        // again.
        db->Execute(QStringLiteral("DELETE FROM People"));
    }
}

TEST_F(SearchInsertRunTest, LeavesTheIndexAsTheTriggersLeaveIt) {
    // The same writes, row by row through the triggers and inside a run.
    const std::function<void(Database&)> writes = [](Database& to) {
        insert(to, 1, QStringLiteral("Alpha Café"), QStringLiteral("(02) 1234-5678"));
        insert(to, 2, QStringLiteral("Bravo MÜLLER"));
        insert(to, 3, QStringLiteral("Charlie Łódź"));
        insert(to, 3, QStringLiteral("Delta sharing three")); // the last of a key stays
        insert(to, QStringLiteral("x9"), QStringLiteral("Textkey"));
        insert(to, QVariant(), QStringLiteral("Nokey"));
        insert(to, 4, QStringLiteral("Echo gone"));
        // Inside the run, this update and the delete below hit rows that are not in the index yet.
        // The run has to index what stands in the table at its end, not what was first inserted.
        to.Execute(QStringLiteral("UPDATE People SET Name = 'Foxtrot Ærø' WHERE Id = 1"));
        to.Execute(QStringLiteral("DELETE FROM People WHERE Id = 4"));
        // The key moves from 2 to 5, so nothing may be left under 2.
        to.Execute(QStringLiteral("UPDATE People SET Id = 5 WHERE Name = 'Bravo MÜLLER'"));
        insert(to, 6, QStringLiteral("Golf plain ascii"), QStringLiteral("+61 2 9999 0000"));
    };
    // Row 10 is indexed before the run and must survive it. Its key is above the number keys
    // written later, so new rows can't be told by a higher key.
    insert(*db, 10, QStringLiteral("Hotel before"));
    writes(*db);

    const QString runPath = dbFolder() + QStringLiteral("/RUN.MDB");
    auto inRun = peopleFile(runPath);
    insert(*inRun, 10, QStringLiteral("Hotel before"));
    inRun->BeginTrans();
    {
        fulltext::InsertRun run(*inRun, layout);
        run.begin();
        ASSERT_TRUE(run.active());
        writes(*inRun);
        run.finish();
    }
    inRun->CommitTrans();

    const QStringList triggers = indexRows(*db);
    EXPECT_EQ(indexRows(*inRun), triggers);
    // Keys 1, 3, 5, 6 and 10 remain: 2 became 5, 4 was deleted, and the text key and the empty key
    // are not indexed. The count also keeps two equally empty indexes from passing.
    EXPECT_EQ(triggers.size(), 5) << triggers.join(QLatin1Char('\n')).toStdString();
    // Some words must be gone in both files, such as "cafe", replaced by the update, and
    // "charlie", replaced by the second row of key 3. "29999" runs across a space in the phone
    // number.
    for (const char* word : {"cafe", "foxtrot aero", "muller", "lodz", "delta", "charlie", "echo",
                             "textkey", "12345678", "29999"})
        EXPECT_EQ(search(*inRun, QString::fromUtf8(word)), search(*db, QString::fromUtf8(word)))
            << word;
    EXPECT_EQ(search(*inRun, QStringLiteral("muller")), QVector<qint64>{5});
    EXPECT_EQ(search(*inRun, QStringLiteral("aero")), QVector<qint64>{1});
    EXPECT_EQ(integrity(*inRun), QStringLiteral("ok"));
}

TEST_F(SearchInsertRunTest, EveryLetterWithAnAccentIsFoldedAlikeByEachWayOfIndexing) {
    // Each letter alone, beside a capital of the Latin-1 Supplement and beside
    // a letter of Latin Extended-A: the rows take each branch of the folding.
    const QString contexts[] = {QString(), QStringLiteral(" \u00c9"), QStringLiteral(" \u0141")};
    QStringList names;
    for (const searchtext::AccentFold& f : searchtext::accentFolds())
        for (const QString& context : contexts)
            names << QStringLiteral("q") + QChar(f.letter) + QStringLiteral("Xz") + context;
    // The index keeps plain capitals as written and folds accented letters to lower case: "qüXz É"
    // is stored as "quXz e". folded() lowers the X too, so it is put back. The separator follows
    // the name, and the empty phone leaves nothing after it or in the digits.
    QStringList expected;
    for (int i = 0; i < names.size(); ++i)
        expected << QString::number(i + 1) + QLatin1Char('|') +
                        searchtext::folded(names[i]).replace(QStringLiteral("xz"),
                                                             QStringLiteral("Xz")) +
                        QChar(searchtext::FieldSeparator) + QLatin1Char('|');

    const std::function<void(Database&)> ways[] = {
        [&](Database& to) { // row by row through the insert trigger
            to.BeginTrans();
            for (int i = 0; i < names.size(); ++i)
                insert(to, i + 1, names[i]);
            to.CommitTrans();
        },
        [&](Database& to) { // in a run
            to.BeginTrans();
            // This run still exists at the commit, which passes because finish() was called:
            // finishing matters, not the end of the object.
            fulltext::InsertRun run(to, layout);
            run.begin();
            for (int i = 0; i < names.size(); ++i)
                insert(to, i + 1, names[i]);
            run.finish();
            to.CommitTrans();
        },
        [&](Database& to) { // the index built for rows already there
            // Without the index the inserts reach People alone, so createSearchIndex() has to fold
            // all the rows itself.
            fulltext::drop(to, layout.table);
            for (int i = 0; i < names.size(); ++i)
                insert(to, i + 1, names[i]);
            // A failed ASSERT_TRUE leaves just this lambda; the checks in the loop below still
            // run.
            ASSERT_TRUE(to.createSearchIndex(layout));
        },
    };
    const auto folds = searchtext::accentFolds();
    // Counts letters that fold to exactly "u", as one folding to more letters would not match
    // "quxz". Each stands in three names, one for each context, hence the factor 3 below.
    const auto foldingToU = std::count_if(folds.begin(), folds.end(), [](const auto& f) {
        return QLatin1String(f.plain) == QLatin1String("u");
    });
    int way = 0;
    for (const auto& write : ways) {
        // Each way writes the same keys from 1 up, so the rows of the way before must be gone.
        db->Execute(QStringLiteral("DELETE FROM People"));
        write(*db);
        EXPECT_EQ(indexRows(*db), expected) << "way " << way;
        // The stored text has "Xz" and the folded word "xz", so this also shows that the search
        // ignores the case of plain letters.
        EXPECT_EQ(search(*db, QStringLiteral("q\u00fcxz")).size(), 3 * foldingToU) << "way " << way;
        ++way;
    }
}

} // namespace
} // namespace qb::test
