/*
 * Tests text search from the bottom up: first the pure functions that fold letters and pick out
 * phone digits, then an index over a small People table searched by such folded words. The fixture
 * makes a database without an index, and each of its tests chooses when to build one. Rows written
 * after that have to reach the index through the write itself, as no test takes a step in between
 * to bring it up to date. Matches come from a cursor that hands out row keys in chunks.
 */
#include "engine/Database.h"
#include "engine/EngineTestSupport.h"
#include "engine/SearchText.h"
#include "support/TestEnv.h"

#include <QDir>

namespace qb::test {
namespace {

TEST(SearchTextTest, FoldsAccentsAndCase) {
    // Folding may lengthen a text: "Straße" has 6 letters and becomes 7, "ÆRØ" grows from 3 to 4.
    // A position in the folded text is therefore not a position in the original.
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"Müller", "muller"},
        {"MÜLLER", "muller"},
        {"Mu\xcc\x88ller", "muller"}, // u and a combining diaeresis
        {"Straße", "strasse"},
        {"ÆRØ", "aero"},
        {"Łódź ŒUVRE", "lodz oeuvre"},
        {"Þórr", "thorr"},
        {"ΣΟΦΊΑ", "σοφία"}, // other scripts: lower case only
        {"50% OFF_x", "50% off_x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(searchtext::folded(QString::fromUtf8(c.text)), QString::fromUtf8(c.folded))
            << c.text;
    // Ties the table of folds to the function: each letter in it, folded alone, must give the
    // plain letters of its entry.
    for (const searchtext::AccentFold& f : searchtext::accentFolds())
        EXPECT_EQ(searchtext::folded(QString(QChar(f.letter))), QLatin1String(f.plain))
            << QString(QChar(f.letter)).toStdString();
    // Digits keep their order whatever stands between them, and the 0 in brackets stays: 61, 04,
    // 1234, 5678, 9 and 0 join into 14 digits.
    EXPECT_EQ(searchtext::phoneDigits(QStringLiteral("+61 (04) 1234-5678 / 9.0")),
              QStringLiteral("610412345678"
                             "90"));
}

// The engine's index over a table of any shape.
class SearchIndexTest : public TestEnv {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        QDir().mkpath(dbFolder());
        db = Database::create(dbPath());
        // Id has neither a primary key nor a unique rule, so OddKeysNeverFailAWrite can store an
        // empty key, a text key and the same key twice.
        db->Execute(
            QStringLiteral("CREATE TABLE People(Id INTEGER, Name TEXT (40), Phone TEXT (20))"));
        layout.table = QStringLiteral("People");
        layout.keyColumn = QStringLiteral("Id");
        layout.textColumns = {QStringLiteral("Name"), QStringLiteral("Phone")};
        // Phone is in both lists, so a number can be found as typed ("1-23") and by its digits
        // alone ("1234").
        layout.phoneColumns = {QStringLiteral("Phone")};
    }
    // Both ends of the range are included. The id ends the name and the phone alike, so id 1234
    // gives "Person 1234" and "(02) 5550-1234" and a search can single out one row.
    void addPeople(int from, int to, const QString& name) {
        db->BeginTrans();
        for (int id = from; id <= to; ++id)
            db->Execute(QStringLiteral("INSERT INTO People (Id, Name, Phone) VALUES (?, ?, ?)"),
                        {id, name + QString::number(id), QStringLiteral("(02) 5550-%1").arg(id)});
        db->CommitTrans();
    }
    QVector<qint64> search(const QStringList& words, const QStringList& shortWords = {}) {
        // The words are passed on without folding, so a test has to give them in lower case and
        // without accents.
        auto matches = db->searchAnywhere(layout, {words, shortWords});
        QVector<qint64> ids;
        while (!matches->atEnd())
            ids += matches->fetch(1000);
        return ids;
    }

    std::unique_ptr<Database> db;
    SearchIndexLayout layout;
};

TEST_F(SearchIndexTest, BuildsForRowsThereWithProgressAndMayBeCancelled) {
    addPeople(1, 2500, QStringLiteral("Person "));
    EXPECT_FALSE(db->hasSearchIndex(layout));

    QList<qint64> done;
    // Progress comes at 0, before any row, and then at 1000, where the callback answers false: the
    // build stops there and returns false.
    EXPECT_FALSE(db->createSearchIndex(layout, [&](qint64 d, qint64 total) {
        EXPECT_EQ(total, 2500);
        done << d;
        return d < 1000;
    }));
    EXPECT_EQ(done, (QList<qint64>{0, 1000}));
    EXPECT_FALSE(db->hasSearchIndex(layout));
    EXPECT_EQ(db->tableNames(), QStringList{QStringLiteral("People")});

    done.clear();
    EXPECT_TRUE(db->createSearchIndex(layout, [&](qint64 d, qint64) {
        done << d;
        return true;
    }));
    // 2500 is no multiple of 1000, so a last report follows the remaining 500 rows.
    EXPECT_EQ(done, (QList<qint64>{0, 1000, 2000, 2500}));
    EXPECT_TRUE(db->hasSearchIndex(layout));
    EXPECT_EQ(search({QStringLiteral("person 1234")}), QVector<qint64>{1234});
    // The digits of this phone are 0255501234, so the match starts in the middle of the number.
    EXPECT_EQ(search({QStringLiteral("55501234")}), QVector<qint64>{1234});
    // Built again over itself, it holds each row once.
    EXPECT_TRUE(db->createSearchIndex(layout));
    EXPECT_EQ(search({QStringLiteral("person 2499")}), QVector<qint64>{2499});
}

TEST_F(SearchIndexTest, HandsOutMatchesInChunksInRisingOrder) {
    ASSERT_TRUE(db->createSearchIndex(layout));
    addPeople(1, 250, QStringLiteral("Ann "));
    addPeople(251, 300, QStringLiteral("Bob "));
    auto matches = db->searchAnywhere(layout, {{QStringLiteral("ann")}, {}});
    const QVector<qint64> first = matches->fetch(100);
    ASSERT_EQ(first.size(), 100);
    EXPECT_EQ(first.front(), 1);
    EXPECT_EQ(first.back(), 100);
    EXPECT_FALSE(matches->atEnd());
    // Asking for more than is left is allowed: rows 101 to 250 come back and the cursor is at its
    // end. A further fetch gives an empty list, not an error.
    const QVector<qint64> rest = matches->fetch(1000);
    ASSERT_EQ(rest.size(), 150);
    EXPECT_EQ(rest.back(), 250);
    EXPECT_TRUE(matches->atEnd());
    EXPECT_TRUE(matches->fetch(10).isEmpty());
    // Short words narrow what the others found.
    EXPECT_EQ(search({QStringLiteral("bob")}, {QStringLiteral("99")}), QVector<qint64>{299});
}

// The index tells which rows hold each trigram of a word, not whether they
// stand together in one field: a row is found only where the whole word is.
TEST_F(SearchIndexTest, FindsAWordOnlyWhereItStandsWhole) {
    ASSERT_TRUE(db->createSearchIndex(layout));
    const struct {
        const char* name;
        const char* phone;
    } rows[] = {
        {"abc xbcd", ""},  // 1: abc and bcd apart
        {"xabcdx", ""},    // 2
        {"abc", "bcd"},    // 3: in two fields
        {"aaa", ""},       // 4
        {"aaaa", ""},      // 5
        {"ab12", "1-234"}, // 6: b12 in the text, 123 in the digits
        {"x😀yz", ""},      // 7: a letter beyond the first 65536
    };
    int id = 0;
    for (const auto& r : rows)
        db->Execute(QStringLiteral("INSERT INTO People (Id, Name, Phone) VALUES (?, ?, ?)"),
                    {++id, QString::fromUtf8(r.name), QString::fromUtf8(r.phone)});
    // "abcd" has the trigrams abc and bcd. Rows 1, 2 and 3 hold both, but row 2 alone has them as
    // one word. "aaaa" gives aaa twice, which row 4 also holds, so the whole word must still be
    // compared to leave row 5.
    const struct {
        QStringList words;
        QStringList shortWords;
        QVector<qint64> ids;
    } cases[] = {
        {{"abcd"}, {}, {2}},
        {{"abc"}, {}, {1, 2, 3}},
        {{"abc", "bcd"}, {}, {1, 2, 3}}, // two words may lie apart
        {{"abcd", "xab"}, {}, {2}},
        {{"xbcd"}, {"c "}, {1}},
        {{"aaaa"}, {}, {5}},
        {{"aaa"}, {}, {4, 5}},
        {{"b123"}, {}, {}},
        {{"1234"}, {}, {6}}, // the digits
        {{"1-23"}, {}, {6}}, // the text
        {{QString::fromUtf8("😀yz")}, {}, {7}},
        {{QString::fromUtf8("x😀yz")}, {}, {7}},
        {{QString::fromUtf8("😀yzz")}, {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(search(c.words, c.shortWords), c.ids)
            << c.words.join(u'|').toStdString() << " / " << c.shortWords.join(u'|').toStdString();
}

TEST_F(SearchIndexTest, OddKeysNeverFailAWrite) {
    ASSERT_TRUE(db->createSearchIndex(layout));
    const struct {
        QVariant id;
        const char* name;
    } rows[] = {
        {QVariant(), "Nokey"},              // no key: not indexed
        {QStringLiteral("x12"), "Textkey"}, // not a number: not indexed
        {7, "Sevenfirst"},
        {7, "Sevensecond"}, // the same key: the last one written
    };
    // Execute returns the number of People rows written. It has to be 1 even where the index takes
    // no entry, or an odd key would cost the user the row.
    for (const auto& r : rows)
        EXPECT_EQ(db->Execute(QStringLiteral("INSERT INTO People (Id, Name) VALUES (?, ?)"),
                              {r.id, QString::fromUtf8(r.name)}),
                  1)
            << r.name;
    EXPECT_EQ(search({QStringLiteral("nokey")}), QVector<qint64>{});
    EXPECT_EQ(search({QStringLiteral("textkey")}), QVector<qint64>{});
    EXPECT_EQ(search({QStringLiteral("sevensecond")}), QVector<qint64>{7});
    // A row left out for its text key enters the index once an update gives it a number.
    EXPECT_EQ(db->Execute(QStringLiteral("UPDATE People SET Id = 8 WHERE Name = 'Textkey'")), 1);
    EXPECT_EQ(search({QStringLiteral("textkey")}), QVector<qint64>{8});
    // Four rows go but the index held two entries, 7 and 8: deleting a row without an entry must
    // not fail either.
    EXPECT_EQ(db->Execute(QStringLiteral("DELETE FROM People")), 4);
    EXPECT_EQ(search({QStringLiteral("key")}), QVector<qint64>{});
    // Short words can't start a search, they can just narrow one, so a call without a longer word
    // is refused with an error.
    EXPECT_EQ(engineErrorOf([&] {
                  db->searchAnywhere(layout, {{}, {QStringLiteral("ab")}});
              }),
              err::ParameterCount);
}

} // namespace
} // namespace qb::test
