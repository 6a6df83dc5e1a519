/*
 * Runs the anywhere search over a small address book, in a SQLite file and in a server's database,
 * and checks what it finds and which index serves it. The fixture creates an empty database of the
 * parameter's form, add() saves contacts through RecordsTable, and found() turns typed text into a
 * query and collects the matching record numbers. The expected numbers therefore rest on the order
 * in which contacts are added. Some tests write through a second process, shell or connection,
 * others take the index away and let the program's own open build it again.
 */
#include "data/AnywhereSearch.h"

#include "data/OpenAddressDatabase.h"
#include "data/RecordsTable.h"
#include "engine/EngineTestSupport.h"
#include "engine/WriteTransaction.h"
#include "engine/postgres/PgSearchIndex.h"
#include "engine/sqlite/FullTextIndex.h"
#include "engine/sqlite/SqliteDatabase.h"
#include "support/PeerProcess.h"
#include "support/SampleContact.h"
#include "support/ScriptedDialogHost.h"
#include "support/ServerDatabase.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QProcess>
#include <sqlite3.h>

namespace qb::test {
namespace {

// The build must define the macro as a string literal, because QStringLiteral works on literals
// alone.
QString peerPath() {
    return QStringLiteral(QUILLBOX_PEER_PATH);
}

// Every number a search finds, fetched in small chunks as a list does.
QVector<qint64> allMatches(SearchMatches& matches) {
    // Chunks are appended in the order they come, so comparing the result with a list also checks
    // the order of the numbers. The loop ends on atEnd(), not on an empty chunk; three matches
    // would take at least two fetches.
    QVector<qint64> numbers;
    while (!matches.atEnd())
        numbers += matches.fetch(2);
    return numbers;
}

// The searches run on a database file and on a server's database (its
// pg_trgm index); what looks into SQLite's own index stays with the file.
class AnywhereSearchTest : public TestEnv, public ::testing::WithParamInterface<EngineForm> {
protected:
    // The server is set up first, because location() picks its address as soon as the optional
    // holds a value and the path of the file otherwise. The folder must exist before SQLite can
    // create a file in it.
    void SetUp() override {
        TestEnv::SetUp();
        if (GetParam() == EngineForm::Server) {
            server.emplace();
            if (!server->ok())
                GTEST_SKIP() << ServerDatabase::SkipReason;
        }
        QDir().mkpath(dbFolder());
        db = createAddressDatabase(location());
    }
    void TearDown() override {
        // The program's recordset and connection and the test's own connection are let go before
        // the server they may be using. All of them may still be null here, for instance after a
        // skip.
        state.mainRs.reset();
        state.db.reset();
        db.reset();
        server.reset();
        TestEnv::TearDown();
    }
    QString location() const { return server ? server->uri() : dbPath(); }
    // Tests that look into SQLite itself ask this first and skip on the server form, where there
    // is no SQLite handle or file to look into.
    bool onFileOnly() const { return GetParam() == EngineForm::File; }
    std::optional<ServerDatabase> server;

    // Saves a contact as a new record through the one door of the Records
    // table and returns its number.
    static int add(Database& into, const Contact& c) {
        // The values go to insertNew() by position, in the order Contact::values() gives them.
        QVariantList values;
        for (const QString& v : c.values())
            values << v;
        RecordsTable records(into);
        WriteTransaction transaction(into);
        const int number = records.insertNew(values);
        // The commit is handed over as a callback, so it happens inside commitNew() and not before
        // it. Leaving out this call would leave the transaction without a commit.
        records.commitNew([&] { transaction.commit(); });
        return number;
    }
    static Contact contact(std::initializer_list<std::pair<Contact::Field, QString>> fields) {
        Contact c;
        for (const auto& [field, value] : fields)
            c[field] = value;
        return c;
    }

    // The six contacts the searches run over: numbers 1 to 6.
    void addContacts() {
        // The order of these calls is part of the tests: each add() takes the next number, so John
        // Smith is 1 and John Citizen is 6 only when the database was empty before. A new contact
        // belongs at the end, and its text must not match the searches listed in the tests.
        add(*db, contact({{Contact::FirstName, QStringLiteral("John")},
                          {Contact::Surname, QStringLiteral("Smith")},
                          {Contact::Telephone, QStringLiteral("(04) 1234-5678")},
                          {Contact::Suburb, QStringLiteral("Marlow")},
                          {Contact::ExtraField1, QStringLiteral("john.smith@acme.example")}}));
        add(*db, contact({{Contact::FirstName, QStringLiteral("Anna")},
                          {Contact::Surname, QStringLiteral("Müller")},
                          {Contact::Suburb, QStringLiteral("Zürich")},
                          {Contact::MobileTelephone, QStringLiteral("+41 44 668 18 00")},
                          {Contact::Comments, QStringLiteral("Met at the\ntrade fair in Köln")}}));
        // The percent sign, underscore and double quotes are there for the cases that type them
        // literally. MULLER without the umlaut pairs with contact 2, so either spelling has to
        // find both.
        add(*db, contact({{Contact::FirstName, QStringLiteral("Hans")},
                          {Contact::Surname, QStringLiteral("MULLER")},
                          {Contact::CompanyName, QStringLiteral("50% Off_Sale \"Best\" Ltd")},
                          {Contact::Fax, QStringLiteral("02 9999 0000")}}));
        add(*db, contact({{Contact::FirstName, QStringLiteral("Åsa")},
                          {Contact::Surname, QStringLiteral("ØRSTED")},
                          {Contact::AddressLine1, QStringLiteral("Hauptstraße 5")},
                          {Contact::ExtraField3, QStringLiteral("Gärtnerei Łódź")}}));
        add(*db, contact({{Contact::FirstName, QStringLiteral("Peter")},
                          {Contact::Surname, QStringLiteral("Jones")},
                          {Contact::Postcode, QStringLiteral("2000")},
                          {Contact::CompanyTelephone, QStringLiteral("1300 555 123")}}));
        add(*db, contact({{Contact::FirstName, QStringLiteral("John")},
                          {Contact::Surname, QStringLiteral("Citizen")},
                          {Contact::Suburb, QStringLiteral("Perth")}}));
    }

    // A search without matches is still expected to have the status Found, with an empty list.
    // EXPECT_EQ does not stop on another status, so the missing matches are checked before they
    // are used.
    QVector<qint64> found(Database& in, const QString& typed) {
        AnywhereResult result = searchAnywhere(in, anywhereQuery(typed));
        EXPECT_EQ(result.status, AnywhereResult::Status::Found) << typed.toStdString();
        return result.matches ? allMatches(*result.matches) : QVector<qint64>{};
    }

    // The program's own open of the database folder.
    bool openAsProgram(const OpenProgress& progress = {}) {
        // A file database is named by its folder here, not by the path of the file; a server's by
        // its address. Folder and sort order are set before the open, which reads its input from
        // state.
        state.DatabaseFolder = server ? server->uri() : dbFolder();
        state.settingsStore.setInMemory(
            [](Settings& s) { s.SortSequence = QStringLiteral("Surname"); });
        return OpenAddressDatabase(state, dialogs, progress);
    }

    // This is the test's own connection. The one openAsProgram() makes is state.db, and a test
    // that needs the program to be alone on the file must reset this one first.
    std::unique_ptr<Database> db;
    AppState state{prompter};
    ScriptedDialogHost dialogs;
};

TEST_P(AnywhereSearchTest, FindsWordPartsPhoneDigitsAndFoldedLetters) {
    addContacts();
    // Two cases traced: "0412 345" becomes the digits 0412345, which lie inside 0412345678, the
    // digits of "(04) 1234-5678". For "john pe" the word john gives 1 and 6, and the two-letter pe
    // then keeps 6, whose suburb is Perth. Contact 1 holds john in two fields and is still listed
    // once.
    const struct {
        const char* typed;
        QVector<qint64> numbers;
    } cases[] = {
        {"smi", {1}},        // part of a surname
        {"0412345678", {1}}, // a phone number's digits
        {"0412 345", {1}},   // typed with a blank
        {"(04) 1234", {1}},  // typed with punctuation
        {"44 668", {2}},     // a mobile number
        {"555 123", {5}},    // a company telephone
        {"acme.ex", {1}},    // an e-mail address in an extra field
        {"MARL", {1}},       // a town, any letter case
        {"zurich", {2}},     // unaccented finds accented
        {"ZÜRICH", {2}},     // accented upper case
        {"muller", {2, 3}},  // both spellings
        {"MÜLLER", {2, 3}},  // ... either way
        {"strasse", {4}},    // ß
        {"Orsted asa", {4}}, // Ø, Å; two words in two fields
        {"lodz", {4}},       // Latin Extended-A in an extra field
        {"koln", {2}},       // Comments
        {"trade fair", {2}}, // two words of Comments
        {"2000", {5}},       // digits in a text field
        {"john", {1, 6}},    // first name and e-mail address
        {"john pe", {6}},    // a short word narrows the others
        {"50%", {3}},        // % taken literally
        {"sm%h", {}},        // ... not as any text
        {"f_s", {3}},        // _ taken literally
        {"j_nes", {}},       // ... not as any character
        {"\"best\"", {3}},   // quotes taken literally
        {"\"best", {3}},     // ... also a lone one
        {"best\" ltd", {3}}, // ... anywhere in a word
        {"xyzzy", {}},       // nothing
        {"smith hans", {}},  // every word must be found
        {"johncit", {}},     // no piece spans two fields
    };
    // The typed texts are UTF-8 bytes and have to be decoded as such, or the accented cases would
    // search for other letters.
    for (const auto& c : cases)
        EXPECT_EQ(found(*db, QString::fromUtf8(c.typed)), c.numbers) << c.typed;
}

TEST_P(AnywhereSearchTest, ShortOrEmptyTextRunsNoSearch) {
    addContacts();
    // One long word is enough to run a search, so "jo sm" fails because both its words have two
    // letters. Punctuation does not count towards the length: "(0)4" comes down to the two digits
    // 04.
    const struct {
        const char* typed;
        AnywhereResult::Status status;
    } cases[] = {
        {"", AnywhereResult::Status::Empty},      {"   ", AnywhereResult::Status::Empty},
        {"jo", AnywhereResult::Status::TooShort}, {"jo sm", AnywhereResult::Status::TooShort},
        {"04", AnywhereResult::Status::TooShort}, {"(0)4", AnywhereResult::Status::TooShort},
    };
    for (const auto& c : cases) {
        const AnywhereResult result =
            searchAnywhere(*db, anywhereQuery(QString::fromUtf8(c.typed)));
        EXPECT_EQ(result.status, c.status) << c.typed;
        // No match list exists in either case, so a caller has to look at the status before it
        // fetches.
        EXPECT_FALSE(result.matches) << c.typed;
        EXPECT_EQ(result.message(),
                  c.status == AnywhereResult::Status::TooShort
                      ? QStringLiteral("Type at least three letters or digits to search.")
                      : QString())
            << c.typed;
    }
}

TEST_P(AnywhereSearchTest, ReadsWhatWasTypedIntoWords) {
    // Blanks and punctuation between digits vanish, so "0412 345" is one word, while the hyphen in
    // "smith-jones" stays. Words that fold to the same text are kept once: "jo JO Jo" gives a
    // single jo. The last literal is split in two because \x takes all hex digits that follow, and
    // c, d and e would become part of the character code.
    const struct {
        const char* typed;
        QStringList words;
        QStringList shortWords;
    } cases[] = {
        {"0412 345", {"0412345"}, {}},
        {" (04) 1234-5678 ", {"0412345678"}, {}},
        {"Smith 04", {"smith"}, {"04"}},
        {"MÜLLER  Straße", {"muller", "strasse"}, {}},
        {"Smith-Jones 1234-5678", {"smith-jones", "12345678"}, {}},
        {"jo JO Jo", {}, {"jo"}},
        {"a\tb\x1f"
         "cde",
         {"cde"},
         {"a", "b"}},
    };
    for (const auto& c : cases) {
        const AnywhereQuery query = anywhereQuery(QString::fromUtf8(c.typed));
        EXPECT_EQ(query.terms.words, c.words) << c.typed;
        EXPECT_EQ(query.terms.shortWords, c.shortWords) << c.typed;
    }
}

TEST_P(AnywhereSearchTest, NamesTheFieldThatMatched) {
    // matchedField() needs no database, only a contact and a query. Several texts stand in two
    // fields on purpose: muller is in the surname and in the e-mail address, so the result shows
    // which field comes first.
    Contact c = smith();
    c[Contact::Surname] = QStringLiteral("Müller");
    c[Contact::Telephone] = QStringLiteral("(04) 1234-5678");
    c[Contact::Comments] = QStringLiteral("Prefers e-mail");
    c[Contact::ExtraField1] = QStringLiteral("john.muller@acme.example");
    const struct {
        const char* typed;
        std::optional<Contact::Field> field;
    } cases[] = {
        {"marl", Contact::Suburb},
        {"MULLER", Contact::Surname},     // before the extra field that holds it too
        {"0412 345", Contact::Telephone}, // by its digits
        {"1234-5", Contact::Telephone},   // a part with its punctuation
        {"acme", Contact::CompanyName},   // the company before the e-mail address
        {"e-mail", Contact::Comments},
        {"example", Contact::ExtraField1},
        {"ltd jo", Contact::CompanyName}, // a long word before a short one
        {"xyz", std::nullopt},
    };
    for (const auto& k : cases)
        EXPECT_EQ(matchedField(c, anywhereQuery(QString::fromUtf8(k.typed))), k.field) << k.typed;
}

TEST_P(AnywhereSearchTest, AnotherProgramsSavesAreFoundAtOnce) {
    addContacts();
    {
        // The peer is a process of its own. Its answers are read before each search, so that the
        // search starts after the other process has finished its write; the block ends the adder
        // before the next peer starts.
        PeerProcess adder(peerPath(), {QStringLiteral("add-records"), location(),
                                       QStringLiteral("1"), QStringLiteral("Zebedee")});
        ASSERT_EQ(adder.line(), QStringLiteral("ready"));
        adder.send();
        ASSERT_EQ(adder.line(), QStringLiteral("done"));
    }
    // The six contacts have the numbers 1 to 6, so the peer's record becomes 7, the number the
    // later peers are given.
    EXPECT_EQ(found(*db, QStringLiteral("zebedee")), QVector<qint64>{7});

    PeerProcess saver(peerPath(), {QStringLiteral("save-field"), location(), QStringLiteral("7"),
                                   QStringLiteral("bob"), QStringLiteral("Surname"),
                                   QStringLiteral("Yellowhammer")});
    ASSERT_EQ(saver.line(), QStringLiteral("saved"));
    // The old surname must be gone from the index as well as the new one present; an update that
    // only added text would still find the record here.
    EXPECT_EQ(found(*db, QStringLiteral("zebedee")), QVector<qint64>{});
    EXPECT_EQ(found(*db, QStringLiteral("yellowh")), QVector<qint64>{7});

    PeerProcess deleter(peerPath(), {QStringLiteral("delete"), location(), QStringLiteral("7"),
                                     QStringLiteral("bob")});
    ASSERT_EQ(deleter.line(), QStringLiteral("deleted"));
    EXPECT_EQ(found(*db, QStringLiteral("yellowh")), QVector<qint64>{});
}

TEST_P(AnywhereSearchTest, AClaimLeavesTheIndexAlone) {
    if (!onFileOnly())
        GTEST_SKIP() << "looks into the file's own index";
    addContacts();
    RecordsTable records(*db);
    // Taken after the contacts are added, since the counter runs from the opening of the
    // connection. It also counts rows changed by triggers, so one index write by a trigger would
    // make the difference more than 1.
    const int before = sqlite3_total_changes(sqliteHandleOf(*db));
    {
        WriteTransaction transaction(*db);
        ASSERT_TRUE(records.claim(1, QStringLiteral("alice")));
        transaction.commit();
    }
    // The claim's own row and nothing else: no trigger wrote the index.
    EXPECT_EQ(sqlite3_total_changes(sqliteHandleOf(*db)) - before, 1);
    EXPECT_EQ(found(*db, QStringLiteral("smith")), QVector<qint64>{1});
}

TEST_P(AnywhereSearchTest, TheStockShellChecksDumpsAndWritesTheFile) {
    if (!onFileOnly())
        GTEST_SKIP() << "looks into the file's own index";
    const QString shell = QStringLiteral("/usr/bin/sqlite3");
    if (!QFile::exists(shell))
        GTEST_SKIP() << "no sqlite3 shell at /usr/bin/sqlite3";
    addContacts();
    // Runs one command in the shell as a separate process on the same file, while db still has it
    // open. The checks are EXPECT because ASSERT returns without a value and cannot stand in a
    // lambda that returns a string.
    auto run = [&](const QString& sql) {
        QProcess p;
        p.start(shell, {location(), sql});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    EXPECT_EQ(run(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    // The dump must carry the update trigger along. The shell ends a dump with COMMIT when it went
    // through and with ROLLBACK when it met errors, which is why the end is checked.
    const QString dump = run(QStringLiteral(".dump"));
    EXPECT_TRUE(dump.contains(QStringLiteral("Records_Search_Update")))
        << dump.left(300).toStdString();
    EXPECT_TRUE(dump.endsWith(QStringLiteral("COMMIT;")));
    // These updates pass none of the program's code. The triggers stored in the file have to bring
    // the index up to date, using only what the stock shell's SQLite offers.
    run(QStringLiteral("UPDATE Records SET Surname = 'Quixote' WHERE Record_Number = 6"));
    run(QStringLiteral("UPDATE Records SET Suburb = 'Wien' WHERE Record_Number = 2"));
    EXPECT_EQ(found(*db, QStringLiteral("quixo")), QVector<qint64>{6});
    EXPECT_EQ(found(*db, QStringLiteral("citizen")), QVector<qint64>{});
    // Needs the new suburb and the untouched surname in the same entry, so the update must index
    // the whole record again, not just the changed field.
    EXPECT_EQ(found(*db, QStringLiteral("wien muller")), QVector<qint64>{2});
    EXPECT_EQ(run(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

TEST_P(AnywhereSearchTest, TheSearchReadsTheIndexNotTheRecords) {
    if (!onFileOnly())
        GTEST_SKIP() << "looks into the file's own index";
    addContacts();
    sqlite3_stmt* plan = nullptr;
    const QByteArray sql =
        (QStringLiteral("EXPLAIN QUERY PLAN ") + fulltext::searchSql(recordsSearchLayout()))
            .toUtf8();
    ASSERT_EQ(sqlite3_prepare_v2(sqliteHandleOf(*db), sql.constData(), -1, &plan, nullptr),
              SQLITE_OK);
    // The inner quotes make the text an FTS5 phrase. SQLITE_STATIC is enough because a literal
    // outlives the statement.
    sqlite3_bind_text(plan, 1, "\"smi\"", -1, SQLITE_STATIC);
    QStringList steps;
    // Column 3 of a query plan row is its readable detail. A join or lookup in Records would add a
    // second row, and the size check below would fail.
    while (sqlite3_step(plan) == SQLITE_ROW)
        steps << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
    // Finalized before the assertions, since a failing ASSERT leaves the test at once and the
    // statement would stay open.
    sqlite3_finalize(plan);
    ASSERT_EQ(steps.size(), 1) << steps.join('|').toStdString();
    EXPECT_TRUE(steps[0].startsWith(QStringLiteral("SCAN Records_Search VIRTUAL TABLE INDEX")))
        << steps[0].toStdString();
    EXPECT_TRUE(steps[0].contains(QStringLiteral(":M"))) << steps[0].toStdString(); // by MATCH
}

// A file as an earlier build made it: the same tables without the index.
class EarlierFileTest : public AnywhereSearchTest {
protected:
    void SetUp() override {
        AnywhereSearchTest::SetUp();
        // A skip in the base SetUp returns from that function only, so without this check the code
        // would go on with a null db.
        if (IsSkipped())
            return;
        addContacts();
        // The engine's connection is closed before the raw one changes the schema. It stays null
        // afterwards, so the program's open in the tests below starts out alone on the file.
        db.reset();
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(location()).constData(), &raw), SQLITE_OK);
        const char* drop = "DROP TRIGGER Records_Search_Insert; DROP TRIGGER Records_Search_Delete;"
                           "DROP TRIGGER Records_Search_Update; DROP TABLE Records_Search;";
        EXPECT_EQ(sqlite3_exec(raw, drop, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    QList<std::pair<qint64, qint64>> steps;
    // Records each report as done and total, so a test can tell a build that ran to its end from
    // one that never started.
    OpenProgress progress = [this](const QString& caption, qint64 done, qint64 total) {
        EXPECT_EQ(caption, QStringLiteral("Building the search index ("));
        steps << std::pair{done, total};
    };
};

TEST_P(EarlierFileTest, GetsTheIndexWhenOpenedAlone) {
    if (!onFileOnly())
        GTEST_SKIP() << "a file of an earlier build";
    ASSERT_TRUE(openAsProgram(progress));
    ASSERT_FALSE(steps.isEmpty());
    // The last report has to reach the total, here the six contacts added before the index was
    // dropped.
    EXPECT_EQ(steps.last(), (std::pair<qint64, qint64>{6, 6}));
    EXPECT_TRUE(hasAnywhereIndex(*state.db));
    EXPECT_EQ(found(*state.db, QStringLiteral("muller")), (QVector<qint64>{2, 3}));
    EXPECT_TRUE(prompter.messages.isEmpty());
}

TEST_P(AnywhereSearchTest, AnIndexOfAnEarlierShapeIsBuiltAgainWhenOpenedAlone) {
    if (!onFileOnly())
        GTEST_SKIP() << "looks into the file's own index";
    addContacts();
    // Grows by one in each round, because each round adds one Newcomer to the same file: 7 in the
    // first, 8 in the second.
    int next = 7; // the number of the next record added
    // The insert trigger as an earlier build wrote it: without the condition
    // that lets an import's batch index its rows at its end.
    auto insertTriggerWithoutCondition = [](Database& file) {
        const QString trigger =
            file.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"),
                        {QStringLiteral("Records_Search_Insert")})
                .toString();
        // Cuts the text from WHEN up to BEGIN and joins the rest, so the trigger differs from the
        // current one in that condition alone. The assertion guards the cut: a missing keyword
        // gives -1 and would spoil the SQL.
        const qsizetype when = trigger.indexOf(QStringLiteral(" WHEN "));
        const qsizetype begin = trigger.indexOf(QStringLiteral(" BEGIN "));
        ASSERT_TRUE(when > 0 && begin > when) << trigger.toStdString();
        file.Execute(QStringLiteral("DROP TRIGGER Records_Search_Insert"));
        file.Execute(trigger.left(when) + trigger.mid(begin));
    };
    // The index table as an earlier build made and filled it: with each
    // trigram's columns and positions.
    auto indexWithPositions = [&next](Database& file) {
        file.Execute(QStringLiteral("DROP TABLE Records_Search"));
        file.Execute(QStringLiteral("CREATE VIRTUAL TABLE Records_Search USING fts5(words, "
                                    "digits, tokenize = 'trigram', columnsize = 0)"));
        // Fills the table from the view of search texts and expects one row per record. In the
        // second round next is 8 and the file holds seven records.
        EXPECT_EQ(file.Execute(QStringLiteral("INSERT INTO Records_Search (rowid, words, digits) "
                                              "SELECT Number, Words, Digits FROM "
                                              "Records_Search_Text")),
                  next - 1);
    };
    // Wrapping both lambdas in std::function gives the two pairs one type, which the list needs.
    for (const auto& [shape, makeEarlier] :
         {std::pair{"insert trigger without its condition",
                    std::function<void(Database&)>(insertTriggerWithoutCondition)},
          std::pair{"index with positions", std::function<void(Database&)>(indexWithPositions)}}) {
        SCOPED_TRACE(shape);
        // Closes what the round before left open, so the file can be changed and later opened
        // alone. In the first round db is still the one from SetUp; in the second it was reset
        // below and is opened again.
        state.db.reset();
        if (!db)
            db = Database::open(location());
        makeEarlier(*db);
        // An index of another shape counts as none, which is what makes the next open build it.
        EXPECT_FALSE(hasAnywhereIndex(*db));
        db.reset();

        QList<qint64> steps;
        ASSERT_TRUE(openAsProgram([&](const QString&, qint64 done, qint64) { steps << done; }));
        EXPECT_FALSE(steps.isEmpty());
        EXPECT_TRUE(hasAnywhereIndex(*state.db));
        EXPECT_EQ(found(*state.db, QStringLiteral("muller")), (QVector<qint64>{2, 3}));
        EXPECT_EQ(found(*state.db, QStringLiteral("trade fair")), QVector<qint64>{2});
        const QString surname = QStringLiteral("Newcomer%1").arg(next);
        // Shows that the insert trigger works after the rebuild too, not just that the old rows
        // were indexed.
        EXPECT_EQ(add(*state.db, contact({{Contact::Surname, surname}})), next);
        EXPECT_EQ(found(*state.db, surname), QVector<qint64>{next});
        ++next;
    }
}

TEST_P(EarlierFileTest, StaysWithoutWhileAnotherProgramHasItOpen) {
    if (!onFileOnly())
        GTEST_SKIP() << "a file of an earlier build";
    {
        // Holds the database open in another process until the block ends; that alone keeps the
        // program from building the index.
        PeerSession other(location());
        ASSERT_TRUE(other.ready()) << other.firstLine().toStdString();
        ASSERT_TRUE(openAsProgram(progress));
        EXPECT_TRUE(steps.isEmpty());
        EXPECT_FALSE(hasAnywhereIndex(*state.db));
        const AnywhereResult result =
            searchAnywhere(*state.db, anywhereQuery(QStringLiteral("muller")));
        EXPECT_EQ(result.status, AnywhereResult::Status::IndexMissing);
        EXPECT_EQ(result.message(),
                  QStringLiteral("The search index of this database is built the next time the "
                                 "database is opened while no other user has it open."));
        // Saves go on as before.
        EXPECT_EQ(add(*state.db, contact({{Contact::Surname, QStringLiteral("Later")}})), 7);
    }
    // Once the other program has closed it, the next open builds it.
    ASSERT_TRUE(openAsProgram(progress));
    ASSERT_FALSE(steps.isEmpty());
    // Seven, because the record saved while there was no index is counted and indexed along with
    // the six contacts.
    EXPECT_EQ(steps.last(), (std::pair<qint64, qint64>{7, 7}));
    EXPECT_EQ(found(*state.db, QStringLiteral("later")), QVector<qint64>{7});
}

// On a server the search is served by its trigram index, and rows written by
// any other client of the server (psql here) are found at once.
TEST_P(AnywhereSearchTest, TheServersIndexServesTheSearchAndFindsOtherClientsRows) {
    if (onFileOnly())
        GTEST_SKIP() << "the server's index";
    // The table is still empty at this point, so the rows can bring their own numbers 1 to 10000.
    // Record 432 gets the telephone "(03) 9555 0432" through lpad, whose digits hold 95550432.
    auto other = PgConnection::open(location(), PgConnection::Use::Plain);
    other->exec(QStringLiteral("SET synchronous_commit = on"));
    other->exec(QStringLiteral(
        "INSERT INTO records (record_number, surname, first_name, telephone, locked_flag) "
        "SELECT n, 'Name' || n, 'First' || (n % 97), '(03) 9555 ' || lpad(n::text, 4, '0'), '' "
        "FROM generate_series(1, 10000) AS n"));
    other->exec(QStringLiteral("UPDATE records SET comments = 'Lives in Köln' WHERE "
                               "record_number = 4321"));
    // Gives the planner fresh statistics. With thousands of rows and a rare word the index is
    // cheaper than reading the whole table, which the plan below depends on.
    other->exec(QStringLiteral("VACUUM (ANALYZE) records"));
    EXPECT_EQ(found(*db, QStringLiteral("koln")), QVector<qint64>{4321});
    EXPECT_EQ(found(*db, QStringLiteral("9555 0432")), QVector<qint64>{432});
    // Explains the SQL that pgsearch itself builds, so the plan belongs to the search's own
    // statement and not to a copy of it.
    const QString plan = QStringLiteral("EXPLAIN ") + pgsearch::searchSql(recordsSearchLayout(), 1);
    const PgResult r = other->exec(plan, {pgsearch::likeAnywhereValue(QStringLiteral("koln"))});
    QStringList lines;
    for (int i = 0; i < r.rowCount(); ++i)
        lines << r.value(i, 0).toString();
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral("Bitmap Index Scan on records_search")))
        << lines.join(u'\n').toStdString();
}

// Runs each test of the suite once per form; those meant for one form skip themselves on the
// other.
INSTANTIATE_TEST_SUITE_P(Forms, AnywhereSearchTest,
                         ::testing::Values(EngineForm::File, EngineForm::Server), engineFormName);
// Only the file form, because SetUp hands location() to sqlite3_open, which needs a path.
INSTANTIATE_TEST_SUITE_P(Forms, EarlierFileTest, ::testing::Values(EngineForm::File),
                         engineFormName);

} // namespace
} // namespace qb::test
