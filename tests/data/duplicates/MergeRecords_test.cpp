// Merging a group of duplicates in a real database file: the lowest record
// is kept with the values chosen, nothing the others held is lost, they go
// to the trash; another user's claim, change or delete refuses the merge,
// and a failure part of the way leaves the file as it was.
#include "data/duplicates/MergeRecords.h"

#include "data/RecordHistory.h"
#include "data/RecordTestFixture.h"
#include "data/RecordsTable.h"
#include "data/duplicates/FindDuplicates.h"
#include "engine/WriteTransaction.h"

#include <gtest/gtest.h>

#include <ostream>

namespace qb {

// The fields that are filled, "Column=value" each.
void PrintTo(const Contact& c, std::ostream* os) {
    // GoogleTest finds this through the namespace of Contact, so it has to stay in qb. Empty
    // fields are left out, which keeps a failed comparison of two contacts down to the values that
    // matter.
    for (const Contact::Field f : Contact::allFields())
        if (!c[f].isEmpty())
            *os << Contact::column(f).toStdString() << '=' << c[f].toStdString() << ' ';
}

} // namespace qb

namespace qb::test {
namespace {

using Values = QList<std::pair<Contact::Field, const char*>>;

// Fields not listed keep what a new Contact holds. Comparing with such a contact therefore also
// fails when a field that should have stayed empty was filled.
Contact contact(const Values& values) {
    Contact c;
    for (const auto& [field, value] : values)
        c[field] = QString::fromUtf8(value);
    return c;
}

class MergeRecordsTest : public RecordTest, public ::testing::WithParamInterface<EngineForm> {
protected:
    // Ties the database that the base fixture works with to the test's parameter, so the same
    // tests cover both forms.
    EngineForm engineForm() const override { return GetParam(); }

protected:
    // Adds the record as a new row, as an import does, and returns its number.
    int add(const Values& values) {
        // The row gets one value for each field in the order of Contact::allFields(), empty ones
        // included. Leaving out an empty value would shift the ones behind it into the wrong
        // columns.
        const Contact c = contact(values);
        QVariantList row;
        for (const Contact::Field f : Contact::allFields())
            row << c[f];
        WriteTransaction transaction(*state.db);
        RecordsTable table(*state.db);
        const int number = table.insertNew(row);
        // The commit is handed to the table as a callback, so RecordsTable decides when it happens
        // within its own handling of the new record. The number was given out before, by
        // insertNew.
        table.commitNew([&] { transaction.commit(); });
        return number;
    }
    // Records 1, 3 and 4 are one John Smith; 2 is somebody else.
    void addSmiths() {
        // The numbers are asserted because the tests name the records 1 to 4 outright. Record 1 is
        // linked to 3 by name and address and to 4 by telephone, while 3 and 4 share neither
        // number nor address, so the group holds together through record 1.
        ASSERT_EQ(add({{Contact::Title, "Mr"},
                       {Contact::FirstName, "John"},
                       {Contact::Surname, "Smith"},
                       {Contact::AddressLine1, "1 High St"},
                       {Contact::Postcode, "3000"},
                       {Contact::Telephone, "03 9555 1234"},
                       {Contact::Comments, "Met at the fair"}}),
                  1);
        ASSERT_EQ(add({{Contact::FirstName, "Ann"},
                       {Contact::Surname, "Jones"},
                       {Contact::Telephone, "03 9555 7777"}}),
                  2);
        ASSERT_EQ(add({{Contact::FirstName, "John"},
                       {Contact::Surname, "Smith"},
                       {Contact::AddressLine1, "1 High St"},
                       {Contact::Suburb, "Melbourne"},
                       {Contact::Postcode, "3000"},
                       {Contact::Telephone, "03 9555 0000"},
                       {Contact::CompanyName, "Acme"},
                       {Contact::Comments, "Prefers e-mail"}}),
                  3);
        // The surname in capitals and the other telephone form are the same values as record 1's;
        // the address and postcode are really different. A merge has to keep the second kind and
        // leave out the first.
        ASSERT_EQ(add({{Contact::FirstName, "John"},
                       {Contact::Surname, "SMITH"},
                       {Contact::AddressLine1, "PO Box 7"},
                       {Contact::Postcode, "3001"},
                       {Contact::Telephone, "(03) 9555-1234"}}),
                  4);
    }
    // The group the search finds, read as the merge window reads it.
    QList<MergeRecord> smithGroup() {
        const std::optional<QList<DuplicateGroup>> groups = findDuplicates(*state.db, state.header);
        EXPECT_TRUE(groups);
        // An empty list comes back if the search failed or did not find exactly one group. The
        // callers assert a size of 3 before they use an index.
        if (!groups || groups->size() != 1)
            return {};
        // This fixes the order the tests rely on: index 0 is record 1, index 1 is record 3 and
        // index 2 is record 4. It also means that all three must still exist whenever this is
        // called.
        EXPECT_EQ(groups->first().records, QList<int>({1, 3, 4}));
        return readMergeRecords(*state.db, groups->first().records);
    }
    // The records passed in are the copies read earlier, not read again here. That gap between
    // reading and merging is what the refusal test uses to let another program step in.
    MergeOutcome merge(const QList<MergeRecord>& records, const Contact& chosen) {
        return mergeRecords(*state.db, records, chosen, state.settings.Country, state.header,
                            state.UserLockName);
    }
    // Every row of Records (every column), the Header's counters and the
    // number of records in the trash.
    QStringList everything() {
        // Locked_Flag is included, so a claim left behind makes two snapshots differ just as a
        // changed value does.
        const QStringList columns = QStringList{QStringLiteral("Record_Number")} +
                                    Contact::columns(Contact::allFields()) +
                                    QStringList{QStringLiteral("Locked_Flag")};
        QStringList rows;
        auto rs = state.db->OpenRecordset(QStringLiteral("SELECT * FROM Records"));
        for (; !rs->isEOF(); rs->MoveNext()) {
            QStringList values;
            for (const QString& column : columns)
                values << rs->text(column);
            rows << values.join(QLatin1Char('|'));
        }
        // The query sets no order, so the rows are sorted to make two snapshots comparable. The
        // counters are added after the sorting and stay at the end: for the four records the list
        // is four rows, then the count, the next number and the size of the trash.
        rows.sort();
        rows << QString::number(header(QStringLiteral("Record_Count")))
             << QString::number(header(QStringLiteral("Next_Record_Number")))
             << QString::number(trash::records(*state.db).size());
        return rows;
    }
    // The peer program gets the command first, then the place of the database, then the rest:
    // "claim", the location, "4", "bob", "hold".
    QStringList peerArgs(const QString& command, const QStringList& rest) {
        return QStringList{command, location()} + rest;
    }
};

TEST_P(MergeRecordsTest, TheLowestRecordKeepsTheChosenValuesAndTheOthersGoToTheTrash) {
    addSmiths();
    const QList<MergeRecord> group = smithGroup();
    ASSERT_EQ(group.size(), 3);
    // The default takes the lowest record's value for each field and, where that is empty, the
    // first filled one of the others. Record 1 has no company, so "Acme" comes from record 3.
    Contact chosen = defaultMergeChoice(group);
    EXPECT_EQ(chosen[Contact::AddressLine1], "1 High St"); // the lowest record's
    EXPECT_EQ(chosen[Contact::CompanyName], "Acme");       // the first one filled
    // Choosing record 4's address makes the kept record's own address the one that is displaced,
    // so the test also covers a value lost from record 1 itself.
    chosen[Contact::AddressLine1] = QStringLiteral("PO Box 7");

    // The second taken off keeps the later comparison true even if the time of deletion is stored
    // without its fraction.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const MergeOutcome outcome = merge(group, chosen);
    ASSERT_EQ(outcome.kind, MergeOutcome::Kind::Merged) << outcome.message.toStdString();
    EXPECT_EQ(outcome.kept, 1);

    RecordsTable table(*state.db);
    const std::optional<Contact> kept = table.contact(1);
    ASSERT_TRUE(kept);
    // Each displaced value is traced: "1 High St" was held by 1 and 3 and is noted with both
    // numbers, 3001 with record 4, and record 3's Comments with its own number. "SMITH" and "(03)
    // 9555-1234" add nothing, as record 1 holds the same values in another form. Comparing the
    // whole contact also shows any note too many.
    EXPECT_EQ(*kept, contact({{Contact::Title, "Mr"},
                              {Contact::FirstName, "John"},
                              {Contact::Surname, "Smith"},
                              {Contact::AddressLine1, "PO Box 7"},
                              {Contact::Suburb, "Melbourne"},
                              {Contact::Postcode, "3000"},
                              {Contact::Telephone, "03 9555 1234"},
                              // record 3's number in the first free telephone field
                              {Contact::MobileTelephone, "03 9555 0000"},
                              {Contact::CompanyName, "Acme"},
                              {Contact::Comments, "Met at the fair\r\n"
                                                  "Address Line 1 (records 1, 3): 1 High St\r\n"
                                                  "Postcode (record 4): 3001\r\n"
                                                  "Comments (record 3): Prefers e-mail"}}));
    // The merge must give back its claim on the kept record, or the record would stay locked for
    // others. The change itself is recorded under the user's name.
    EXPECT_EQ(table.holder(1), QString());
    EXPECT_EQ(changes::lastChangedBy(*state.db, 1), "alice");
    EXPECT_FALSE(table.contact(3));
    EXPECT_FALSE(table.contact(4));
    EXPECT_TRUE(table.contact(2));
    // The Header's counter and the real number of rows are separate values, so both are checked: 4
    // records less 2 leave 2.
    EXPECT_EQ(header(QStringLiteral("Record_Count")), 2);
    EXPECT_EQ(rowCount(), 2);

    const QList<trash::TrashedRecord> trashed = trash::records(*state.db);
    ASSERT_EQ(trashed.size(), 2);
    // The order of the trash is not assumed; each entry is recognised by its number.
    for (const trash::TrashedRecord& r : trashed) {
        EXPECT_TRUE(r.number == 3 || r.number == 4) << r.number;
        EXPECT_EQ(r.deletedBy, "alice");
        EXPECT_GE(r.deletedAt, before);
        // Record 3 is at index 1 of the group and record 4 at index 2. The trash must hold them as
        // they were before the merge, with no values taken from the kept record.
        EXPECT_EQ(r.contact, group[r.number == 3 ? 1 : 2].contact);
    }
    // A merge is undone record by record from the trash.
    for (const trash::TrashedRecord& r : trashed)
        EXPECT_EQ(trash::restore(*state.db, r.id), r.number);
    // Restoring brings each record back under its old number with its old values, and the counter
    // rises again with the rows.
    EXPECT_EQ(table.contact(3), group[1].contact);
    EXPECT_EQ(table.contact(4), group[2].contact);
    EXPECT_EQ(header(QStringLiteral("Record_Count")), 4);
    EXPECT_EQ(rowCount(), 4);
}

// Where the values the others held go, for the kept record `a` (record 10)
// merged with `b` (11) and `c` (12) under the default choice.
struct KeptCase {
    const char* what;
    // An empty c means that just two records are merged.
    Values a, b, c;
    Values expected;
};

// The expected values include what the default choice fills in, not just the additions. In the
// case of one number in several forms, b's company telephone fills a's empty field by that choice,
// while its other telephone is dropped as a repeat. In the first case the number goes to
// CompanyTelephone although Fax is free, so an ordinary number is not put into the fax field. New
// notes follow the line breaks of the Comments: "\n" where the text already uses it, otherwise
// "\r\n".
const KeptCase KeptCases[] = {
    {"a second telephone takes the first free telephone field",
     {{Contact::Telephone, "9555 1111"}, {Contact::MobileTelephone, "0412 000 111"}},
     {{Contact::Telephone, "9555 2222"}},
     {},
     {{Contact::Telephone, "9555 1111"},
      {Contact::MobileTelephone, "0412 000 111"},
      {Contact::CompanyTelephone, "9555 2222"}}},
    {"a fax keeps its own field when that is free",
     {{Contact::Telephone, "9555 1111"}},
     {{Contact::Fax, "9555 3333"}},
     {},
     {{Contact::Telephone, "9555 1111"}, {Contact::Fax, "9555 3333"}}},
    {"with every telephone field filled a number goes to Comments",
     {{Contact::Telephone, "9555 1111"},
      {Contact::Fax, "9555 1112"},
      {Contact::MobileTelephone, "0412 000 111"},
      {Contact::CompanyTelephone, "9555 1113"},
      {Contact::Comments, "Old client"}},
     {{Contact::MobileTelephone, "0412 999 999"}},
     {},
     {{Contact::Telephone, "9555 1111"},
      {Contact::Fax, "9555 1112"},
      {Contact::MobileTelephone, "0412 000 111"},
      {Contact::CompanyTelephone, "9555 1113"},
      {Contact::Comments, "Old client\r\nMobile Telephone (record 11): 0412 999 999"}}},
    {"a number the kept record holds already, in another form or field, is not added",
     {{Contact::Telephone, "(03) 9555 1111"}},
     {{Contact::CompanyTelephone, "+61 3 9555 1111"}, {Contact::Telephone, "03-9555-1111"}},
     {},
     {{Contact::Telephone, "(03) 9555 1111"}, {Contact::CompanyTelephone, "+61 3 9555 1111"}}},
    {"a value differing in letter case and blanks only is not added",
     {{Contact::Surname, "McKay"}, {Contact::Suburb, "St Kilda"}},
     {{Contact::Surname, "MCKAY"}, {Contact::Suburb, "St  Kilda "}},
     {},
     {{Contact::Surname, "McKay"}, {Contact::Suburb, "St Kilda"}}},
    {"one value of two records is noted once with both; Comments of one line each",
     {{Contact::Suburb, "Richmond"}, {Contact::Comments, "Line one\nline two"}},
     {{Contact::Suburb, "Hawthorn"}},
     {{Contact::Suburb, "hawthorn"}, {Contact::Comments, "Line one"}},
     {{Contact::Suburb, "Richmond"},
      {Contact::Comments, "Line one\nline two\nSuburb (records 11, 12): Hawthorn"}}},
    {"an extra field under its caption",
     {{Contact::ExtraField1, "a@example.com"}},
     {{Contact::ExtraField1, "b@example.com"}},
     {},
     {{Contact::ExtraField1, "a@example.com"},
      {Contact::Comments, "E-mail (record 11): b@example.com"}}},
};

TEST_P(MergeRecordsTest, NoValueTheOthersHeldIsLost) {
    // A copy is changed, so the state's own header stays as it is. The caption set here is what
    // the last case expects in its note, "E-mail (record 11)".
    HeaderRow header = state.header;
    header.XF[0] = QStringLiteral("E-mail");
    header.XFL[0] = 40;
    for (const KeptCase& c : KeptCases) {
        SCOPED_TRACE(c.what);
        // The numbers exist in no database; they are passed in so that the notes can name them, as
        // in "Suburb (records 11, 12)". The first entry is the record that is kept.
        QList<MergeRecord> records{{10, contact(c.a)}, {11, contact(c.b)}};
        if (!c.c.isEmpty())
            records.append({12, contact(c.c)});
        // mergedContact works out the result from its arguments without being given a database, so
        // the cases do not affect each other.
        EXPECT_EQ(mergedContact(records, defaultMergeChoice(records), QString(), header),
                  contact(c.expected));
    }
}

TEST_P(MergeRecordsTest, AnotherUsersClaimChangeOrDeleteRefusesTheMergeAndChangesNothing) {
    addSmiths();
    // Other programs write to the same database in this test, so this connection is given time to
    // wait for a lock instead of failing at once with the wrong outcome.
    state.db->setBusyTimeout(10000);
    struct Refusal {
        const char* what;
        std::function<void()> before; // done by another program after the group was read
        QString message;
        // When set, a separate program claims record `held` for bob and keeps the claim while the
        // merge is tried. Otherwise `held` stays 0 and is not used.
        bool peerHolds = false;
        int held = 0;
    };
    // The cases share one database and their order counts. The changed Fax stays in record 3 and
    // is simply read again by the next case, but the deletion of record 4 has to come last: after
    // it smithGroup would no longer find 1, 3 and 4.
    const QList<Refusal> refusals{
        {"bob edits the kept record",
         {},
         "Record 1 is being edited by bob, so the records "
         "cannot be merged now.",
         true,
         1},
        {"bob edits the last record, after the first two were claimed",
         {},
         "Record 4 is being edited by bob, so the records cannot be merged now.",
         true,
         4},
        {"another program changed a record",
         [this] {
             // Written by plain SQL and not through RecordsTable, with no claim taken. The merge
             // must still notice that record 3 differs from the copy it was given.
             otherConnection()->Execute(
                 QStringLiteral("UPDATE Records SET Fax = '555' WHERE Record_Number = 3"));
         },
         "Record 3 was changed since it was shown, so the records cannot be merged. Find the "
         "duplicates again to see it as it is now."},
        {"carol deleted a record",
         [this] {
             // The connection is held in a variable because the transaction and the table both
             // work on it until the commit. Without the commit the merge would not see the record
             // as deleted.
             std::unique_ptr<Database> db = otherConnection();
             WriteTransaction transaction(*db);
             RecordsTable(*db).remove(4, QStringLiteral("carol"));
             transaction.commit();
         },
         "Record 4 was deleted by carol since it was shown, so the records cannot be merged."},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        // The group is read before the other program acts, so the merge works with copies that may
        // be out of date by then.
        const QList<MergeRecord> group = smithGroup();
        ASSERT_EQ(group.size(), 3);
        std::unique_ptr<Peer> bob;
        if (r.peerHolds) {
            bob = std::make_unique<Peer>(
                peerArgs(QStringLiteral("claim"),
                         {QString::number(r.held), QStringLiteral("bob"), QStringLiteral("hold")}));
            // Waiting for this line makes sure that the claim is in place before the merge starts;
            // otherwise the outcome would depend on which program was faster.
            ASSERT_EQ(bob->line(), QStringLiteral("claimed"));
        }
        if (r.before)
            r.before();
        // Taken after the other program's change, so a difference found later can come from the
        // merge alone. For the claim on record 4 this covers the claims already taken on 1 and 3,
        // which must be given back.
        const QStringList was = everything();
        const MergeOutcome outcome = merge(group, defaultMergeChoice(group));
        EXPECT_EQ(outcome.kind, MergeOutcome::Kind::Refused);
        EXPECT_EQ(outcome.message, r.message);
        EXPECT_EQ(everything(), was); // every row, the counters, the trash
        // No claim of ours is left; bob's stays his.
        EXPECT_EQ(state.db
                      ->scalar(QStringLiteral("SELECT COUNT(*) FROM Records WHERE "
                                              "TRIM(Locked_Flag) = 'alice'"))
                      .toInt(),
                  0);
        if (bob) {
            EXPECT_EQ(RecordsTable(*state.db).holder(r.held), QStringLiteral("bob"));
            // The message lets the waiting peer end, and its exit code must be 0. Clearing the
            // claim afterwards keeps bob from blocking the merge of the next case.
            bob->send();
            EXPECT_EQ(bob->finish(), 0);
            RecordsTable(*state.db).clearClaim(r.held);
        }
    }
}

TEST_P(MergeRecordsTest, AFailurePartOfTheWayLeavesTheFileAsItWas) {
    if (GetParam() == EngineForm::Server)
        GTEST_SKIP() << "the failure part of the way is caused by a trigger of SQLite's form";
    addSmiths();
    // The group is read while nothing stands in the way, and the same copies serve both the
    // failing merge and the repeated one.
    const QList<MergeRecord> group = smithGroup();
    ASSERT_EQ(group.size(), 3);
    // The last record cannot be deleted: the kept one is written and record
    // 3 in the trash by then.
    state.db->Execute(QStringLiteral("CREATE TEMP TRIGGER refuse_delete BEFORE DELETE ON Records "
                                     "WHEN OLD.Record_Number = 4 BEGIN SELECT RAISE(ABORT, "
                                     "'disk I/O error'); END"));
    // The trigger lives in this connection alone and adds nothing to the snapshot. RAISE(ABORT)
    // undoes just the failing statement and leaves the transaction open, so the kept record and
    // the trash entry for record 3 go back only if the merge rolls back itself.
    const QStringList was = everything();
    const MergeOutcome outcome = merge(group, defaultMergeChoice(group));
    EXPECT_EQ(outcome.kind, MergeOutcome::Kind::Failed);
    // The user gets a fixed first line saying that nothing was changed, followed by the engine's
    // own error text, which must not be lost.
    EXPECT_TRUE(outcome.message.startsWith(
        QStringLiteral("The records could not be merged; nothing was changed.\n")))
        << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("disk I/O error")));
    EXPECT_EQ(everything(), was);
    // A transaction left open would keep the file locked and take later writes into it.
    EXPECT_FALSE(state.db->inTransaction());

    // Once the cause is gone the same merge is made.
    state.db->Execute(QStringLiteral("DROP TRIGGER refuse_delete"));
    // The copies read before the failure are still valid because the rollback restored everything.
    // Of the four rows, record 1 and record 2 remain.
    EXPECT_EQ(merge(group, defaultMergeChoice(group)).kind, MergeOutcome::Kind::Merged);
    EXPECT_EQ(rowCount(), 2);
}

// Every test here runs once per form, except that the failure test skips itself on Server.
INSTANTIATE_TEST_SUITE_P(Forms, MergeRecordsTest,
                         ::testing::Values(EngineForm::File, EngineForm::Server), engineFormName);

} // namespace
} // namespace qb::test
