/*
 * Exercises a Recordset, a set of rows whose keys are fixed when it is opened or requeried while
 * the values are read from the database later. Much of what is checked follows from that split:
 * rows deleted since leave holes, rows added elsewhere stay out until Requery, and changed values
 * show when a row is read again. The fixture creates an empty address database for each test, in a
 * file or on a server, and most tests fill it with the same six contacts. A PeerSession on the
 * same location plays the other program.
 */
#include "EngineTestSupport.h"
#include "support/ServerDatabase.h"
#include "support/TestEnv.h"

#include <optional>

using namespace qb;
using namespace qb::test;

namespace {

const QString MainSql = QStringLiteral("SELECT * FROM Records ORDER BY Surname");

// Every case runs on a database file and on a database of the server.
class RecordsetTest : public TestEnv, public ::testing::WithParamInterface<EngineForm> {
protected:
    // GTEST_SKIP returns from here with db still null. The test body is then not run, but TearDown
    // is, and its resets do nothing on empty members.
    void SetUp() override {
        TestEnv::SetUp();
        if (GetParam() == EngineForm::Server) {
            server.emplace();
            if (!server->ok())
                GTEST_SKIP() << ServerDatabase::SkipReason;
        }
        db = createAddressDatabase(location());
    }
    // The connection is closed before the server database it points to is given up, and the base
    // class comes last.
    void TearDown() override {
        db.reset();
        server.reset();
        TestEnv::TearDown();
    }
    QString location() const { return server ? server->uri() : dbPath(); }
    std::optional<ServerDatabase> server;
    // Added out of order on purpose. By surname the set is adams (3), MacDonald (7), Müller (12),
    // O'Neil (4), Smith (9), Zander (5), at positions 0 to 5; the positions used in the tests
    // below refer to this order.
    void addSample() {
        addSampleContacts(*db, {{12, "Müller", "Acme"},
                                {3, "adams", "Goldsmiths Ltd"},
                                {7, "MacDonald", "", "bob"},
                                {9, "Smith", "Zenith"},
                                {4, "O'Neil", "Smithfield", "alice"},
                                {5, "Zander", ""}});
    }
    std::unique_ptr<Database> db;
};

TEST_P(RecordsetTest, EmptySetIsAtBothEndsAndNeverThrowsOnMoves) {
    auto rs = db->OpenRecordset(MainSql);
    EXPECT_TRUE(rs->isBOF());
    EXPECT_TRUE(rs->isEOF());
    EXPECT_FALSE(rs->hasCurrent());
    EXPECT_EQ(rs->RecordCount(), 0);
    // With no rows, moves and finds are allowed and change nothing; only reading, editing or
    // deleting a row raises NoCurrentRecord.
    rs->MoveFirst();
    rs->MoveNext();
    rs->MovePrevious();
    rs->MoveLast();
    EXPECT_TRUE(rs->isBOF() && rs->isEOF());
    EXPECT_EQ(engineErrorOf([&] { rs->field("Surname"); }), err::NoCurrentRecord);
    EXPECT_EQ(engineErrorOf([&] { rs->Edit(); }), err::NoCurrentRecord);
    EXPECT_EQ(engineErrorOf([&] { rs->Delete(); }), err::NoCurrentRecord);
    rs->FindFirst("Record_Number = 1");
    EXPECT_TRUE(rs->NoMatch());
}

TEST_P(RecordsetTest, MovesFollowTheQueryOrderAndStopAtTheEnds) {
    addSample();
    auto rs = db->OpenRecordset(MainSql);
    EXPECT_EQ(rs->RecordCount(), 6);
    EXPECT_EQ(rs->AbsolutePosition(), 0);
    EXPECT_EQ(rs->text("Surname"), "adams");
    // column() walks the set until isEOF, so it leaves the set behind its last row, as the next
    // check relies on.
    EXPECT_EQ(column(*rs, "Surname"),
              (QStringList{"adams", "MacDonald", "Müller", "O'Neil", "Smith", "Zander"}));
    EXPECT_TRUE(rs->isEOF());
    EXPECT_FALSE(rs->isBOF());
    rs->MoveNext(); // stays at EOF
    // Behind the last row the position equals the number of rows, here 6, so a single MovePrevious
    // lands on Zander at 5.
    EXPECT_EQ(rs->AbsolutePosition(), 6);
    rs->MovePrevious();
    EXPECT_EQ(rs->text("Surname"), "Zander");
    rs->MoveFirst();
    // Going back from position 0 leaves the set before its first row, with no current record. One
    // MoveNext returns to adams, number 3.
    rs->MovePrevious();
    EXPECT_TRUE(rs->isBOF());
    EXPECT_FALSE(rs->hasCurrent());
    rs->MoveNext();
    EXPECT_EQ(rs->field("Record_Number"), 3);
    rs->MoveLast();
    EXPECT_EQ(rs->field("record_number"), 5); // names ignore case
    rs->setAbsolutePosition(2);
    EXPECT_EQ(rs->text("Surname"), "Müller");
    EXPECT_EQ(rs->fieldNames().size(), 29);

    // A query with its own columns, condition and bound value.
    auto some = db->OpenRecordset(
        "SELECT Surname, Record_Number FROM Records WHERE Company_Name LIKE ? ORDER BY "
        "Record_Number DESC",
        {"*smith*"});
    // "*smith*" ignores case and matches inside a word: Goldsmiths Ltd for adams and Smithfield
    // for O'Neil. Descending numbers put 4 ahead of 3.
    EXPECT_EQ(column(*some, "Surname"), (QStringList{"O'Neil", "adams"}));
    EXPECT_EQ(some->fieldNames(), (QStringList{"Surname", "Record_Number"}));
    QString description;
    // The set stands at its end after column(), so MoveFirst comes first. The field then fails for
    // its unknown name and not for want of a current row.
    EXPECT_EQ(engineErrorOf([&] { some->MoveFirst(), some->field("Title"); }, &description),
              err::ItemNotFound);
    EXPECT_TRUE(description.contains("Title"));
}

TEST_P(RecordsetTest, FindsWithEveryCriteriaFormInBothDirections) {
    addSample();
    // Joins 26 conditions, one for each letter, to find surnames that begin with no letter at all.
    // It also tries a long criteria text.
    QStringList other;
    for (char c = 'A'; c <= 'Z'; ++c)
        other << QStringLiteral("Surname NOT LIKE '%1*'").arg(c);
    // Turns Zander into "1st Choice" before the set is opened, so that this row sorts ahead of
    // adams in the expected lists.
    db->Execute("UPDATE Records SET Surname = '1st Choice' WHERE Record_Number = 5");

    struct Case {
        QString criteria;
        QVariantList params;
        QStringList surnames; // FindFirst then FindNext until NoMatch
    };
    const std::vector<Case> cases = {
        {"Record_Number = 12", {}, {"Müller"}},
        {"Surname LIKE 'M*'", {}, {"MacDonald", "Müller"}},
        {"Surname = \"müller\"", {}, {"Müller"}},
        {"Surname = \"O'Neil\"", {}, {"O'Neil"}},
        {other.join(" AND "), {}, {"1st Choice"}},
        {"Locked_Flag <> ''", {}, {"MacDonald", "O'Neil"}},
        {"Surname = ? OR Company_Name = ?", {"SMITH", "acme"}, {"Müller", "Smith"}},
        {"Surname LIKE ? OR Company_Name LIKE ?",
         {"*SMITH*", "*smith*"},
         {"adams", "O'Neil", "Smith"}},
        {"Record_Number > 4 AND NOT (Surname LIKE 'm*')", {}, {"1st Choice", "Smith"}},
        {"Surname = 'Nobody'", {}, {}},
    };
    auto rs = db->OpenRecordset(MainSql);
    for (const Case& c : cases) {
        QStringList found;
        for (rs->FindFirst(c.criteria, c.params); !rs->NoMatch();
             rs->FindNext(c.criteria, c.params))
            found << rs->text("Surname");
        EXPECT_EQ(found, c.surnames) << c.criteria.toStdString();

        QStringList backwards;
        // Prepending turns the backward walk round, so one expected list serves both directions.
        for (rs->FindLast(c.criteria, c.params); !rs->NoMatch();
             rs->FindPrevious(c.criteria, c.params))
            backwards.prepend(rs->text("Surname"));
        EXPECT_EQ(backwards, c.surnames) << c.criteria.toStdString();
    }

    // No match leaves the position alone; bad criteria are an error.
    rs->FindFirst("Record_Number = 9");
    rs->FindNext("Record_Number = 9");
    EXPECT_TRUE(rs->NoMatch());
    EXPECT_EQ(rs->text("Surname"), "Smith");
    EXPECT_EQ(engineErrorOf([&] { rs->FindFirst("Surname = = 'x'"); }), err::SyntaxError);
    // An unknown name inside criteria is a SyntaxError, whereas asking for an unknown field gives
    // ItemNotFound.
    EXPECT_EQ(engineErrorOf([&] { rs->FindFirst("Nosuch = 1"); }), err::SyntaxError);
    EXPECT_EQ(rs->text("Surname"), "Smith");
}

TEST_P(RecordsetTest, EditAddNewAndCancelUpdate) {
    addSample();
    auto rs = db->OpenRecordset(MainSql);
    rs->FindFirst("Record_Number = 9");
    rs->Edit();
    rs->setField("surname", "Smythe");
    // The spaces round the title are gone when text() reads it back after the update.
    rs->setField("Title", "  Dr  ");
    EXPECT_EQ(rs->field("Surname"), "Smythe"); // the buffer reads back
    rs->Update();
    EXPECT_FALSE(rs->editing());
    EXPECT_EQ(rs->text("Title"), "Dr");
    EXPECT_EQ(rs->text("Company_Name"), "Zenith"); // untouched fields stay
    EXPECT_EQ(db->scalar("SELECT Surname FROM Records WHERE Record_Number = 9"), "Smythe");

    rs->Edit();
    rs->setField("Surname", "Changed");
    rs->CancelUpdate();
    EXPECT_EQ(rs->text("Surname"), "Smythe");

    // A new row joins the end of the set; the position does not move.
    const int before = rs->AbsolutePosition();
    rs->AddNew();
    rs->setField("Record_Number", 20);
    rs->setField("Surname", "Aardvark");
    // A new row's buffer starts out null and takes nothing from the current row.
    EXPECT_TRUE(rs->field("Title").isNull());
    rs->Update();
    EXPECT_EQ(rs->RecordCount(), 7);
    EXPECT_EQ(rs->AbsolutePosition(), before);
    EXPECT_EQ(rs->text("Surname"), "Smythe");
    // Aardvark would sort first, yet it stands last until Requery, because a new row's key is
    // appended to the set.
    rs->MoveLast();
    EXPECT_EQ(rs->text("Surname"), "Aardvark");
    rs->Requery();
    EXPECT_EQ(rs->text("Surname"), "Aardvark"); // now in its sorted place

    // A clashing number fails and keeps the buffer, so the caller retries.
    rs->AddNew();
    rs->setField("Record_Number", 12);
    rs->setField("Surname", "Clash");
    EXPECT_EQ(engineErrorOf([&] { rs->Update(); }), err::DuplicateKey);
    EXPECT_TRUE(rs->editing());
    rs->setField("Record_Number", 21);
    rs->Update();
    EXPECT_EQ(db->scalar("SELECT Surname FROM Records WHERE Record_Number = 21"), "Clash");

    // The successful Update ended the edit, so neither setField nor a second Update has a buffer
    // to work on.
    EXPECT_EQ(engineErrorOf([&] { rs->setField("Surname", "x"); }), err::NotEditing);
    EXPECT_EQ(engineErrorOf([&] { rs->Update(); }), err::NotEditing);
    rs->Edit();
    EXPECT_EQ(engineErrorOf([&] { rs->setField("Nosuch", "x"); }), err::ItemNotFound);
    rs->MoveNext(); // moving drops the edit
    EXPECT_FALSE(rs->editing());
}

TEST_P(RecordsetTest, DeleteLeavesTheSetOnAHoleUntilTheNextMove) {
    addSample();
    auto rs = db->OpenRecordset(MainSql);
    // The count falls to 5 at once, but the set stays on the gap where adams was. Nothing lies
    // before the gap, so MovePrevious reaches the beginning, and MoveNext then finds MacDonald.
    rs->Delete(); // adams, the first row
    EXPECT_FALSE(rs->hasCurrent());
    EXPECT_FALSE(rs->isBOF());
    EXPECT_EQ(engineErrorOf([&] { rs->field("Surname"); }), err::RecordDeleted);
    EXPECT_EQ(rs->RecordCount(), 5);
    rs->MovePrevious();
    EXPECT_TRUE(rs->isBOF());
    rs->MoveNext();
    EXPECT_EQ(rs->text("Surname"), "MacDonald");

    // Zander goes first and MoveNext from its gap reaches the end. MoveLast then finds Smith, and
    // going back from Smith's gap gives O'Neil, which leaves three rows.
    rs->MoveLast();
    rs->Delete();
    rs->MoveNext();
    EXPECT_TRUE(rs->isEOF());
    rs->MoveLast();
    rs->Delete();
    rs->MovePrevious();
    EXPECT_EQ(rs->text("Surname"), "O'Neil");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Records").toInt(), 3);
}

TEST_P(RecordsetTest, CloneMovesOnItsOwnAndSeesTheSameKeys) {
    addSample();
    auto rs = db->OpenRecordset(MainSql);
    rs->MoveLast();
    auto clone = rs->Clone();
    EXPECT_EQ(clone->RecordCount(), 6);
    // The clone starts on the first row although rs stands on the last. It moves on to MacDonald
    // and finds Smith from there, while rs stays on Zander.
    EXPECT_EQ(clone->text("Surname"), "adams");
    clone->MoveNext();
    clone->FindNext("Surname LIKE 'S*'");
    EXPECT_EQ(clone->text("Surname"), "Smith");
    EXPECT_EQ(rs->text("Surname"), "Zander");
    clone->Close();
    EXPECT_EQ(engineErrorOf([&] { clone->MoveFirst(); }), err::ObjectClosed);

    // Closing the database closes what is still open on it.
    auto header = db->OpenRecordset("Header");
    EXPECT_EQ(header->field("Next_Record_Number"), 1);
    // Both sets outlive the database here. They must report themselves closed instead of reaching
    // for a connection that is gone.
    db.reset();
    EXPECT_FALSE(rs->isOpen());
    EXPECT_EQ(engineErrorOf([&] { rs->MoveFirst(); }), err::ObjectClosed);
    EXPECT_EQ(engineErrorOf([&] { header->field("Record_Count"); }), err::ObjectClosed);
}

TEST_P(RecordsetTest, ReadingAheadGivesTheSameRowsInBothDirections) {
    addSample();
    auto rs = db->OpenRecordset(MainSql);
    const QStringList forwards = column(*rs, "Surname");
    auto clone = rs->Clone();
    // Four rows are fewer than the six in the set, so a walk in either direction has to read ahead
    // more than once.
    clone->setReadAhead(4);
    EXPECT_EQ(column(*clone, "Surname"), forwards);
    QStringList backwards;
    for (clone->MoveLast(); !clone->isBOF(); clone->MovePrevious())
        backwards.prepend(clone->text("Surname"));
    EXPECT_EQ(backwards, forwards);

    // A write on this connection drops the rows read ahead.
    clone->MoveFirst();
    EXPECT_EQ(clone->text("Surname"), "adams");
    // The clone stands on adams, so both rows changed here may already be in its memory. Served
    // from there, MacDonald would still seem to exist and Müller would keep the old spelling.
    db->Execute("DELETE FROM Records WHERE Record_Number = 7"); // MacDonald, read ahead
    db->Execute("UPDATE Records SET Surname = 'Mueller' WHERE Record_Number = 12");
    clone->MoveNext();
    EXPECT_EQ(engineErrorOf([&] { clone->field("Surname"); }), err::RecordDeleted);
    clone->MoveNext();
    EXPECT_EQ(clone->text("Surname"), "Mueller");
}

TEST_P(RecordsetTest, ReadingAheadSomeFieldsReadsAnyOtherWithItsRowWhole) {
    addSample();
    auto rs = db->OpenRecordset(MainSql);
    const QStringList surnames = column(*rs, "Surname");
    const QStringList companies = column(*rs, "Company_Name");
    auto clone = rs->Clone();
    // Company_Name is left out of the list, yet the loop below asks for it on every row and must
    // get the right value.
    clone->setReadAhead(4, {"Surname", "record_number"});
    // The index is looked up once, ignoring case, and then used for each row in place of the name.
    const int surname = clone->fieldIndex("SURNAME");
    ASSERT_EQ(clone->fieldNames().at(surname), "Surname");
    EXPECT_EQ(clone->fieldIndex("Nosuch"), -1);
    QStringList bySurname, byCompany;
    for (; !clone->isEOF(); clone->MoveNext()) {
        bySurname << clone->text(surname);
        byCompany << clone->text("Company_Name");
    }
    EXPECT_EQ(bySurname, surnames);
    EXPECT_EQ(byCompany, companies);
    // An index out of range fails with the same number as an unknown name.
    EXPECT_EQ(engineErrorOf([&] { clone->field(99); }), err::ItemNotFound);
}

TEST_P(RecordsetTest, FindAllGivesThePositionsFindFirstAndFindNextVisit) {
    addSample();
    auto rs = db->OpenRecordset(MainSql);
    for (const QString& criteria :
         {QStringLiteral("Surname LIKE '*m*'"), QStringLiteral("Locked_Flag <> ''"),
          QStringLiteral("Surname = 'Nobody'")}) {
        QVector<int> visited;
        for (rs->FindFirst(criteria); !rs->NoMatch(); rs->FindNext(criteria))
            visited << rs->AbsolutePosition();
        // Moves to position 5 first, which shows both outcomes: without a match FindAll leaves the
        // set there, and with one it goes to the first match. For '*m*' the matches are MacDonald,
        // Müller and Smith, at 1, 2 and 4, so it goes to 1.
        rs->MoveLast();
        const QVector<int> all = rs->FindAll(criteria);
        EXPECT_EQ(all, visited) << criteria.toStdString();
        EXPECT_EQ(rs->NoMatch(), all.isEmpty());
        EXPECT_EQ(rs->AbsolutePosition(), all.isEmpty() ? 5 : all.first());
    }
}

TEST_P(RecordsetTest, ReadingRowsAtPositionsGivesTheirFieldsAndLeavesTheSetWhereItIs) {
    addSample();
    auto rs = db->OpenRecordset(MainSql);
    const QStringList surnames = column(*rs, "Surname");
    const QStringList numbers = column(*rs, "Record_Number");
    rs->setAbsolutePosition(1);

    // More positions than one statement takes, some asked for twice.
    QVector<int> positions;
    // The sequence runs 0, 5, 4, 3, 2, 1 and repeats, so each of the six positions is asked for 50
    // times and never in rising order.
    for (int i = 0; i < 300; ++i)
        positions << (i * 5) % 6;
    const QVector<QVariantList> rows = rs->readRowsAt(positions, {"surname", "Record_Number"});
    ASSERT_EQ(rows.size(), positions.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 2) << i;
        EXPECT_EQ(rows[i][0].toString(), surnames[positions[i]]) << i;
        EXPECT_EQ(rows[i][1].toString(), numbers[positions[i]]) << i;
    }
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    EXPECT_EQ(rs->text("Surname"), "MacDonald");

    // A row deleted since the keys were read comes back empty.
    db->Execute("DELETE FROM Records WHERE Record_Number = 12"); // Müller, position 2
    // Results keep the order and number of the positions asked for. The deleted row gives an empty
    // list in the middle, so the caller can still match rows to positions by index.
    const QVector<QVariantList> after = rs->readRowsAt({3, 2, 0}, {"Surname"});
    EXPECT_EQ(after, (QVector<QVariantList>{{"O'Neil"}, {}, {"adams"}}));
    EXPECT_TRUE(rs->readRowsAt({}, {"Surname"}).isEmpty());

    EXPECT_EQ(engineErrorOf([&] { rs->readRowsAt({0}, {"Nosuch"}); }), err::ItemNotFound);
    // The set has six keys, so position 6 is one past the last. Unlike a deleted row, a position
    // outside the set is an error.
    EXPECT_EQ(engineErrorOf([&] { rs->readRowsAt({6}, {"Surname"}); }), err::NoCurrentRecord);
}

TEST_P(RecordsetTest, ReadingInFileOrderHandsEveryRowOfTheSetWithItsPosition) {
    addSample();
    // Row ids far apart, so the positions are looked up by sorted ids.
    db->Execute("UPDATE Records SET rowid = rowid * 1000000 WHERE Record_Number = 9");
    auto rs = db->OpenRecordset(MainSql);
    const QStringList surnames = column(*rs, "Surname");

    // One and two rows to a read force the reading to resume several times, and 1000 takes the six
    // rows in one go. The rows handed over must not depend on it.
    for (const int rowsPerRead : {1, 2, 1000}) {
        SCOPED_TRACE(rowsPerRead);
        // Starts as six null strings. A string that is no longer null when its position comes up
        // would mean that the row was handed over twice.
        QStringList bySet(surnames.size());
        QList<qint64> ids;
        rs->readRowsInFileOrder(
            {"Record_Number", "surname"},
            [&](int position, std::span<const QVariant> row) {
                EXPECT_EQ(row.size(), 2u);
                EXPECT_TRUE(bySet[position].isNull());
                bySet[position] = row[1].toString();
                ids << row[0].toLongLong();
                return true;
            },
            rowsPerRead);
        EXPECT_EQ(bySet, surnames);
        EXPECT_EQ(ids.size(), 6);
        EXPECT_TRUE(rs->isEOF()); // the set stays where it was
    }

    // Stopping: no further row is handed.
    int handed = 0;
    // The callback returns true for the first row, as 1 < 2, and false for the second, so exactly
    // two rows are counted.
    rs->readRowsInFileOrder({"Surname"},
                            [&](int, std::span<const QVariant>) { return ++handed < 2; });
    EXPECT_EQ(handed, 2);

    // A row added since the keys were read is left out; one deleted gives
    // the others, then 3167.
    db->Execute("INSERT INTO Records (Record_Number, Surname) VALUES (99, 'Newman')");
    db->Execute("DELETE FROM Records WHERE Record_Number = 3"); // adams, position 0
    QStringList seen;
    EXPECT_EQ(engineErrorOf([&] {
                  rs->readRowsInFileOrder({"Surname"}, [&](int, std::span<const QVariant> row) {
                      seen << row[0].toString();
                      return true;
                  });
              }),
              err::RecordDeleted);
    // Rows come in file order, which is not the order of the set, so they are sorted before
    // comparing. All five remaining rows must have been handed over although the call ends in an
    // error.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"MacDonald", "Müller", "O'Neil", "Smith", "Zander"}));
    EXPECT_EQ(engineErrorOf([&] {
                  rs->readRowsInFileOrder({"Nosuch"},
                                          [](int, std::span<const QVariant>) { return true; });
              }),
              err::ItemNotFound);

    // The database closed while a row is handed over ends the reading.
    EXPECT_EQ(engineErrorOf([&] {
                  // With one row to a read, more reading is still to come when the callback closes
                  // the database, so the call has to notice the closing between two rows.
                  rs->readRowsInFileOrder(
                      {"Surname"},
                      [&](int, std::span<const QVariant>) {
                          db.reset();
                          return true;
                      },
                      1);
              }),
              err::ObjectClosed);
    EXPECT_FALSE(rs->isOpen());
}

TEST_P(RecordsetTest, TwoProgramsSeeEachOthersSavedRowsAfterRequery) {
    auto rs = db->OpenRecordset(MainSql);
    PeerSession peer(location());
    ASSERT_TRUE(peer.ready()) << peer.firstLine().toStdString();
    ASSERT_EQ(peer.call({"add", "1", "Peer"}), "ok");
    // The peer's row is saved, but the keys were read before it existed, so it is not counted
    // until Requery.
    EXPECT_EQ(rs->RecordCount(), 0);
    rs->Requery();
    EXPECT_EQ(column(*rs, "Surname"), QStringList{"Peer"});

    rs->AddNew();
    rs->setField("Record_Number", 2);
    rs->setField("Surname", "mine");
    rs->Update();
    // The peer's list ignores case too; in plain byte order "Peer" would come before "mine".
    EXPECT_EQ(peer.call({"surnames"}), "mine,Peer");

    // A change of the other program shows once the row is read again, and
    // finds see it at once.
    rs->FindFirst("Surname = ?", {"peer changed"});
    EXPECT_TRUE(rs->NoMatch());
    ASSERT_EQ(peer.call({"set", "1", "Surname", "Peer Changed"}), "ok");
    rs->FindFirst("Surname = ?", {"peer changed"});
    EXPECT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->text("Surname"), "Peer Changed");
}

TEST_P(RecordsetTest, OptimisticUpdateRefusesARowChangedOrDeletedElsewhere) {
    addSample();
    auto rs = db->OpenRecordset(MainSql);
    PeerSession peer(location());
    ASSERT_TRUE(peer.ready());

    rs->LockEdits = false;
    rs->FindFirst("Record_Number = 9");
    rs->Edit();
    rs->setField("Locked_Flag", "me");
    // The peer changes Telephone, a field this edit never sets. The update is refused all the
    // same, so a change anywhere in the row is enough.
    ASSERT_EQ(peer.call({"set", "9", "Telephone", "555"}), "ok");
    EXPECT_EQ(engineErrorOf([&] { rs->Update(); }), err::ChangedByOther);
    EXPECT_EQ(db->scalar("SELECT Locked_Flag FROM Records WHERE Record_Number = 9"), "");
    // Edit again (as the program does after 3197) and the write goes through.
    rs->LockEdits = true;
    // A second Edit reads the row again, which is why the peer's 555 shows and the following
    // Update is accepted.
    rs->Edit();
    EXPECT_EQ(rs->text("Telephone"), "555");
    rs->setField("Locked_Flag", "me");
    rs->Update();
    EXPECT_EQ(db->scalar("SELECT Locked_Flag FROM Records WHERE Record_Number = 9"), "me");

    // Deleted by the other program: reading and writing say so.
    rs->FindFirst("Record_Number = 12");
    // The row is deleted between Edit and Update, which gives RecordDeleted and not
    // ChangedByOther.
    rs->Edit();
    rs->setField("Surname", "Late");
    ASSERT_EQ(peer.call({"delete", "12"}), "ok");
    EXPECT_EQ(engineErrorOf([&] { rs->Update(); }), err::RecordDeleted);
    rs->FindFirst("Record_Number = 12");
    EXPECT_TRUE(rs->NoMatch()); // finds look at the saved rows
    // Position 2 is Müller, number 12. Going there by position succeeds, and only reading or
    // deleting the row shows that it is gone.
    rs->setAbsolutePosition(2); // but the key stays in the set until Requery
    EXPECT_EQ(engineErrorOf([&] { rs->field("Surname"); }), err::RecordDeleted);
    EXPECT_EQ(engineErrorOf([&] { rs->Delete(); }), err::RecordDeleted);
    rs->Requery();
    rs->FindFirst("Record_Number = 12");
    EXPECT_TRUE(rs->NoMatch());
}

TEST_P(RecordsetTest, RequeryFollowsEveryWriteThatMovesOrFiltersTheRows) {
    addSample();
    auto sorted = db->OpenRecordset(MainSql);
    // Filters on the very column that the claims below write, so its rows change where those of
    // the sorted set do not.
    auto claimed = db->OpenRecordset(
        "SELECT Record_Number FROM Records WHERE Locked_Flag = ? ORDER BY Record_Number", {"me"});
    auto bare = db->OpenRecordset("Records");
    const QStringList before = column(*sorted, "Surname");

    // A claim moves no row of the sorted set, whose values are read afresh;
    // the set filtered on the claim gains the row.
    db->Execute("UPDATE Records SET Locked_Flag = ? WHERE Record_Number = ?", {"me", 9});
    sorted->Requery();
    claimed->Requery();
    EXPECT_EQ(column(*sorted, "Surname"), before);
    sorted->FindFirst("Record_Number = 9");
    EXPECT_EQ(sorted->text("Locked_Flag"), "me");
    EXPECT_EQ(column(*claimed, "Record_Number"), QStringList{"9"});

    // A changed surname moves its row, by a statement and by the set itself.
    db->Execute("UPDATE Records SET Surname = ?, Locked_Flag = ? WHERE Record_Number = ?",
                {"Aaron", "", 9});
    sorted->Requery();
    claimed->Requery();
    EXPECT_EQ(column(*sorted, "Surname").first(), "Aaron");
    EXPECT_TRUE(column(*claimed, "Record_Number").isEmpty());
    // Number 3 is adams, and "Zz" sorts behind Zander, so the row goes from near the front to the
    // end.
    sorted->FindFirst("Record_Number = 3");
    sorted->Edit();
    sorted->setField("Surname", "Zz");
    sorted->Update();
    sorted->Requery();
    EXPECT_EQ(column(*sorted, "Surname").last(), "Zz");

    // A row read inside a transaction that is then rolled back.
    db->BeginTrans();
    db->Execute("INSERT INTO Records (Record_Number, Surname) VALUES (?, ?)", {30, "Undone"});
    // The set sees its own connection's unsaved row, so it has 7 rows here. The rollback must
    // count as a change as well, or the next Requery could keep the key of a row that no longer
    // exists.
    bare->Requery();
    EXPECT_EQ(bare->RecordCount(), 7);
    db->Rollback();
    bare->Requery();
    EXPECT_EQ(bare->RecordCount(), 6);

    // Rows added and deleted here, and another program's claim, new row and
    // changed surname.
    db->Execute("DELETE FROM Records WHERE Record_Number = ?", {5});
    addSampleContacts(*db, {{20, "Baker", ""}});
    bare->Requery();
    // One row was deleted and one added, so the count is 6 again. The peer's new row makes it 7
    // for the sorted set below.
    EXPECT_EQ(bare->RecordCount(), 6);
    PeerSession peer(location());
    ASSERT_TRUE(peer.ready()) << peer.firstLine().toStdString();
    ASSERT_EQ(peer.call({"set", "12", "Locked_Flag", "me"}), "ok");
    claimed->Requery();
    EXPECT_EQ(column(*claimed, "Record_Number"), QStringList{"12"});
    ASSERT_EQ(peer.call({"add", "21", "Peer"}), "ok");
    // Number 4 was O'Neil. "Aardvark" sorts before "Aaron", so it takes the first place from this
    // program's own earlier change.
    ASSERT_EQ(peer.call({"set", "4", "Surname", "Aardvark"}), "ok");
    sorted->Requery();
    EXPECT_EQ(sorted->RecordCount(), 7);
    EXPECT_EQ(column(*sorted, "Surname").first(), "Aardvark");
}

// Runs each test above twice, once for each form of database, with the form as part of its name.
INSTANTIATE_TEST_SUITE_P(Forms, RecordsetTest,
                         ::testing::Values(EngineForm::File, EngineForm::Server), engineFormName);

} // namespace
