/*
 * Runs whole CardDAV syncs between an address book and a real Radicale server, then checks the
 * report, the records, the stored sync state and the cards on the server. Tests change the book
 * through RecordsTable transactions and change the server through a separate DavClient, so the
 * sync meets both kinds of edit as it would from other programs. The sync state lives in the book
 * itself and links a record number to a card path, so helpers that look up a card by record number
 * work only after a sync has linked that record. Many tests end with another sync that must move
 * nothing.
 */
#include "core/AppState.h"
#include "data/ContactReader.h"
#include "data/RecordHistory.h"
#include "data/RecordsTable.h"
#include "data/Schema.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "engine/WriteTransaction.h"
#include "support/RadicaleServer.h"
#include "support/ServerDatabase.h"
#include "support/TestEnv.h"
#include "sync/CardDavSync.h"
#include "sync/DavClient.h"
#include "sync/DavXml.h"
#include "sync/SyncState.h"

#include <QDir>
#include <memory>

namespace qb::test {

namespace {

using bench::RadicaleServer;

// The sync and the edit and delete helpers act under this user name by default, so a claim held by
// "bob" counts as somebody else's.
const QString Alice = QStringLiteral("alice");

// The contact depends on i alone, so a test can rebuild what a record should hold, as the
// comparison of record(150) with person(150) does. For i = 7 it gives Ann7, 7 High Street, SL7 7,
// 01628 100007 and Acme 0.
Contact person(int i) {
    Contact c;
    c[Contact::Title] = QStringLiteral("Ms");
    c[Contact::FirstName] = QStringLiteral("Ann%1").arg(i);
    c[Contact::Surname] = QStringLiteral("Lee");
    c[Contact::AddressLine1] = QStringLiteral("%1 High Street").arg(i);
    c[Contact::Suburb] = QStringLiteral("Marlow");
    c[Contact::Postcode] = QStringLiteral("SL7 %1").arg(i % 10);
    c[Contact::Telephone] = QStringLiteral("01628 %1").arg(100000 + i);
    c[Contact::CompanyName] = QStringLiteral("Acme %1").arg(i % 7);
    // The line break, semicolon, comma and backslash are the characters vCard text has to escape,
    // so a slip in writing or reading cards shows up as a changed comment.
    c[Contact::Comments] = QStringLiteral("First line\nsecond; line, with \\ marks");
    c[Contact::ExtraField1] = QStringLiteral("ann%1@example.org").arg(i);
    c[Contact::ExtraField2] = QStringLiteral("M%1").arg(i);
    return c;
}

// Every case runs with the address book in a file and on a database server.
class CardDavSync : public TestEnv, public ::testing::WithParamInterface<EngineForm> {
protected:
    // A skip or a failed ASSERT leaves this method early. GoogleTest then leaves out the test body
    // but still calls TearDown, which may therefore find server and db still null.
    void SetUp() override {
        TestEnv::SetUp();
        if (!RadicaleServer::installed())
            GTEST_SKIP() << "radicale is not installed (apt-get install radicale): the CardDAV "
                            "sync is tried against a real server only";
        if (GetParam() == EngineForm::Server) {
            // This has to be filled before Database::create below, because location() chooses
            // between the server's URI and the local file by whether book holds a value.
            book.emplace();
            if (!book->ok())
                GTEST_SKIP() << ServerDatabase::SkipReason;
        }
        server = std::make_unique<RadicaleServer>(root() + QStringLiteral("/radicale"));
        ASSERT_TRUE(server->start()) << server->why().toStdString();
        ASSERT_TRUE(server->makeBook()) << server->why().toStdString();
        db = Database::create(location());
        // Two of the ten extra fields get a caption. Tests rely on their places: ExtraField1 is
        // "E-mail" and ExtraField2 is "Member No".
        std::array<ExtraFieldDefinition, 10> defs;
        defs[0] = {QStringLiteral("E-mail"), QStringLiteral("60")};
        defs[1] = {QStringLiteral("Member No"), QStringLiteral("10")};
        createAddressSchema(*db, defs);
        // The sync gets its captions from this header and not from defs, so the two must agree.
        // The first test looks for "Member No" in a card.
        for (int i = 0; i < 10; ++i)
            header.XF[i] = defs[i].caption;
    }
    // The database is closed before the server it may live on goes away, and the temporary folder
    // is left to the base class at the end. Resetting a member that was never filled does nothing.
    void TearDown() override {
        db.reset();
        server.reset();
        book.reset();
        TestEnv::TearDown();
    }
    QString location() const { return book ? book->uri() : dbPath(); }
    // Empty when the test runs in the file form.
    std::optional<ServerDatabase> book; // the address book on a database server

    // The URL is asked of the server at each call. The password can be replaced so that a test can
    // be turned away, and the timeout of 20000 ms is 20 seconds.
    CardDavAccount
    account(const QString& password = QString::fromLatin1(RadicaleServer::Password)) {
        CardDavAccount a;
        a.url = server->bookUrl();
        a.user = QString::fromLatin1(RadicaleServer::User);
        a.password = password;
        a.timeoutMs = 20000;
        return a;
    }

    // The database is a parameter so that a test can sync through a second connection to the same
    // book. The progress callback runs in the middle of the sync, which lets a test change or kill
    // the server at a chosen step.
    SyncReport sync(Database& on,
                    const std::function<void(const QString&, int, int)>& progress = {},
                    const QString& password = QString::fromLatin1(RadicaleServer::Password)) {
        const SyncRun run{on, header, QStringLiteral("UK"), Alice, progress};
        return RunCardDavSync(run, account(password));
    }
    SyncReport sync() { return sync(*db); }

    // Returns the new record's number. In a fresh book the numbers run 1, 2, 3 in the order of the
    // calls, and several tests write them out in expected messages.
    int add(const Contact& c) {
        WriteTransaction transaction(*db);
        RecordsTable table(*db);
        QVariantList values;
        for (const QString& v : c.values())
            values << v;
        const int number = table.insertNew(values);
        // The transaction is committed from inside commitNew through this callback, so there is no
        // commit call of its own here as there is in edit() and remove().
        table.commitNew([&transaction] { transaction.commit(); });
        return number;
    }

    // Gives nullopt when the record does not exist. Tests that dereference the result directly
    // count on the record being there.
    std::optional<Contact> record(int number) {
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM Records WHERE Record_Number = ?"),
                                    {number});
        if (rs->isEOF())
            return std::nullopt;
        return ContactReader(*rs).read();
    }

    // A user's save of one field, through the claim.
    void edit(int number, Contact::Field field, const QString& value, const QString& user = Alice) {
        // A failed ASSERT below returns from this helper only: the commit is not reached and the
        // calling test runs on, already marked as failed.
        WriteTransaction transaction(*db);
        RecordsTable table(*db);
        ASSERT_TRUE(table.claim(number, user));
        ASSERT_TRUE(table.updateAndRelease(number, {Contact::column(field)}, {value}, user));
        transaction.commit();
    }

    void remove(int number) {
        WriteTransaction transaction(*db);
        RecordsTable(*db).remove(number, Alice);
        transaction.commit();
    }

    // The server as another client sees it.
    DavReply serverSend(const QByteArray& method, const QString& path, const QByteArray& body = {},
                        const DavHeaders& headers = {}) {
        // A new client with the right account is made for each call, so nothing is shared with the
        // sync under test, not even when that one was given a wrong password.
        DavClient client(server->bookUrl(), QString::fromLatin1(RadicaleServer::User),
                         QString::fromLatin1(RadicaleServer::Password));
        return client.send(method, client.urlOf(path), body, headers);
    }
    QString bookPath() const { return server->bookUrl().path(); }
    // Every card on the server: path and data.
    QMap<QString, QByteArray> serverCards() {
        // Depth 1 lists the address book and its direct members. The book itself is skipped and
        // each card is then fetched with its own GET, so 1000 cards cost 1001 requests. The checks
        // are EXPECTs because ASSERT cannot be used in a function that returns a value.
        QMap<QString, QByteArray> out;
        const DavReply listing =
            serverSend("PROPFIND", bookPath(), EtagPropfindBody(), {{"Depth", "1"}});
        EXPECT_EQ(listing.status, 207);
        for (const DavEntry& e : ParseMultistatus(listing.body).entries) {
            if (e.collection)
                continue;
            const DavReply card = serverSend("GET", e.path);
            EXPECT_EQ(card.status, 200) << e.path.toStdString();
            out.insert(e.path, card.body);
        }
        return out;
    }
    // Reads the path from the stored state, not from the server. It is empty for a record with no
    // state, and it still answers for a record deleted here until the next sync has dealt with the
    // deletion.
    QString hrefOf(int number) { return syncstate::load(*db).value(number).href; }
    // Replaces `from` by `to` in the card on the server, as another client's edit.
    void editOnServer(int number, const QByteArray& from, const QByteArray& to) {
        const QString path = hrefOf(number);
        QByteArray card = serverSend("GET", path).body;
        // Without this check a text that is not in the card would lead to a PUT that changes
        // nothing, and the test would go on as if the server had been edited.
        ASSERT_TRUE(card.contains(from)) << card.toStdString();
        card.replace(from, to);
        // The PUT carries no If-Match, so it overwrites whatever the server holds at that moment.
        ASSERT_TRUE(serverSend("PUT", path, card, {{"Content-Type", "text/vcard"}}).ok());
    }

    std::unique_ptr<RadicaleServer> server;
    std::unique_ptr<Database> db;
    HeaderRow header;
};

TEST_P(CardDavSync, FirstSyncSendsEveryRecordAndTheNextSendsNothing) {
    for (int i = 1; i <= 1000; ++i)
        add(person(i));
    const SyncReport first = sync();
    EXPECT_EQ(first.error, QString());
    EXPECT_EQ(first.sent, 1000);
    EXPECT_EQ(first.received, 0);
    EXPECT_TRUE(first.problems.isEmpty()) << first.text().toStdString();

    const QMap<QString, QByteArray> cards = serverCards();
    ASSERT_EQ(cards.size(), 1000);
    // Each card carries its record's UID, the extra fields under their captions.
    const QByteArray card7 = cards.value(hrefOf(7));
    // A UID is the book's file id, a hyphen and the record number, and the card's file name is
    // that UID with ".vcf" added.
    const QString uid = syncstate::bookValue(*db, syncstate::FileIdName) + QStringLiteral("-7");
    EXPECT_TRUE(card7.contains("UID:" + uid.toUtf8())) << card7.toStdString();
    EXPECT_TRUE(hrefOf(7).endsWith(uid + QStringLiteral(".vcf")));
    // (The server keeps it as text, escaping the separator.)
    EXPECT_TRUE(card7.contains("X-QUILLBOX-FIELD:Member No\\;M7")) << card7.toStdString();
    EXPECT_TRUE(card7.contains("VERSION:4.0"));

    // Nothing changed: nothing goes either way, also from another program
    // on the same file (the state is in the file).
    const SyncReport second = sync();
    EXPECT_EQ(second.error, QString());
    EXPECT_EQ(second.sent + second.received + second.deletedHere + second.deletedThere, 0)
        << second.text().toStdString();
    // A second connection has nothing in memory from the first two runs, so it can find the book
    // up to date only from what is stored in it.
    auto other = Database::open(location());
    const SyncReport third = sync(*other);
    EXPECT_EQ(third.sent + third.received + third.conflicts.size(), 0)
        << third.text().toStdString();
}

// A file rebuilt with new extra fields keeps its records but not its sync
// state: the cards on the server are the same records, not new ones.
TEST_P(CardDavSync, AFileThatLostItsStateLinksItsRecordsToTheirCardsAgain) {
    for (int i = 1; i <= 3; ++i)
        add(person(i));
    ASSERT_EQ(sync().sent, 3);
    // Read now because hrefOf() looks in the state that the next lines drop.
    const QString href2 = hrefOf(2);
    db->Execute(QStringLiteral("DROP TABLE Records_Sync"));
    db->Execute(QStringLiteral("DROP TABLE Records_Sync_Book"));
    add(person(4));

    const SyncReport report = sync();
    EXPECT_EQ(report.error, QString());
    // Only record 4 is new. If the three cards were not recognised, they would come in as further
    // records or records 1 to 3 would be sent again as further cards, so both counts must stay at
    // 4.
    EXPECT_EQ(report.sent, 1) << report.text().toStdString();
    EXPECT_EQ(report.received, 0);
    EXPECT_TRUE(report.conflicts.isEmpty());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Records")).toInt(), 4);
    EXPECT_EQ(serverCards().size(), 4);
    EXPECT_EQ(hrefOf(2), href2);
    // An edit shows that the link works and not just that it exists: the change must arrive at the
    // old path without adding a fifth card.
    edit(2, Contact::Suburb, QStringLiteral("Cookham"));
    EXPECT_EQ(sync().sent, 1);
    EXPECT_TRUE(serverSend("GET", href2).body.contains(";Cookham;"));
    EXPECT_EQ(serverCards().size(), 4);
}

TEST_P(CardDavSync, AnEditOnEachSideGoesToTheOther) {
    const int a = add(person(1));
    const int b = add(person(2));
    ASSERT_EQ(sync().sent, 2);

    edit(a, Contact::Surname, QStringLiteral("Leigh"));
    editOnServer(b, "ann2@example.org", "ann.two@example.net");
    const SyncReport report = sync();
    EXPECT_EQ(report.error, QString());
    EXPECT_EQ(report.sent, 1);
    EXPECT_EQ(report.received, 1);
    EXPECT_TRUE(report.conflicts.isEmpty()) << report.text().toStdString();
    // The server's change reaches its own field and the surname beside it stays as it was.
    EXPECT_EQ((*record(b))[Contact::ExtraField1], QStringLiteral("ann.two@example.net"));
    EXPECT_EQ((*record(b))[Contact::Surname], QStringLiteral("Lee"));
    EXPECT_TRUE(serverSend("GET", hrefOf(a)).body.contains("N:Leigh;Ann1;"));
    // The record written from the server is free again.
    EXPECT_EQ(RecordsTable(*db).holder(b), QString());

    // Writing the received card into record b must not count as a local edit, or this run would
    // send it straight back.
    const SyncReport again = sync();
    EXPECT_EQ(again.sent + again.received, 0) << again.text().toStdString();
}

TEST_P(CardDavSync, AChangeOnBothSidesKeepsTheServersVersionInTheComments) {
    const int a = add(person(1));
    ASSERT_EQ(sync().sent, 1);
    edit(a, Contact::Telephone, QStringLiteral("01628 999999"));
    // person(1) has the telephone number 01628 100001, since 100000 + 1 is the number's last part.
    // Both sides now differ from that common start in the same field.
    editOnServer(a, "01628 100001", "07700 123456");

    const SyncReport report = sync();
    EXPECT_EQ(report.error, QString());
    ASSERT_EQ(report.conflicts.size(), 1) << report.text().toStdString();
    EXPECT_EQ(report.conflicts[0],
              QStringLiteral("Record 1 (Ms Ann1 Lee) was changed here and on the server: the "
                             "server's version is in its comments."));
    EXPECT_TRUE(report.text().contains(QStringLiteral("Conflicts: 1.")));
    const Contact here = *record(a);
    // The local value keeps the field. The server's value survives only as a line in the comments,
    // below the text that was already there.
    EXPECT_EQ(here[Contact::Telephone], QStringLiteral("01628 999999"));
    EXPECT_TRUE(here[Contact::Comments].startsWith(
        QStringLiteral("First line\nsecond; line, with \\ marks\n\nChanged on the CardDAV server "
                       "too; its version of ")))
        << here[Contact::Comments].toStdString();
    EXPECT_TRUE(here[Contact::Comments].contains(QStringLiteral("\nTelephone: 07700 123456\n")));
    // The merged record went back: the server holds what this file holds.
    const QByteArray there = serverSend("GET", hrefOf(a)).body;
    EXPECT_TRUE(there.contains("01628 999999")) << there.toStdString();
    EXPECT_TRUE(there.contains("07700 123456"));
    // The merge changed both sides, so the run must have recorded the merged result as its new
    // common state. Otherwise the same conflict would be reported again and the comments would
    // grow with each sync.
    const SyncReport again = sync();
    EXPECT_EQ(again.sent + again.received + again.conflicts.size(), 0)
        << again.text().toStdString();
}

TEST_P(CardDavSync, AServerChangeMadeDuringTheRunIsNeverOverwritten) {
    const int a = add(person(1));
    ASSERT_EQ(sync().sent, 1);
    edit(a, Contact::Surname, QStringLiteral("Leigh"));
    // Another client saves after the listing was read, before the card is put.
    bool changedThere = false;
    const SyncReport report = sync(*db, [&](const QString& step, int, int) {
        // The step can be reported more than once, so the flag limits the edit to the first time.
        // It is also asserted after the run, because without the edit the test would prove
        // nothing.
        if (step == QStringLiteral("Sending changes") && !changedThere) {
            changedThere = true;
            editOnServer(a, "Marlow", "Henley");
        }
    });
    ASSERT_TRUE(changedThere);
    EXPECT_EQ(report.error, QString());
    ASSERT_EQ(report.conflicts.size(), 1) << report.text().toStdString();
    const Contact here = *record(a);
    EXPECT_EQ(here[Contact::Surname], QStringLiteral("Leigh"));
    // The two sides changed different fields, yet they are not combined field by field: the suburb
    // here stays Marlow and Henley goes to the comments.
    EXPECT_EQ(here[Contact::Suburb], QStringLiteral("Marlow"));
    EXPECT_TRUE(here[Contact::Comments].contains(QStringLiteral("\nSuburb: Henley\n")))
        << here[Contact::Comments].toStdString();
    const QByteArray there = serverSend("GET", hrefOf(a)).body;
    EXPECT_TRUE(there.contains("N:Leigh;")) << there.toStdString();
    EXPECT_TRUE(there.contains("Henley"));
    const SyncReport again = sync();
    EXPECT_EQ(again.sent + again.received + again.conflicts.size(), 0)
        << again.text().toStdString();
}

TEST_P(CardDavSync, DeletesGoBothWays) {
    const int a = add(person(1));
    const int b = add(person(2));
    ASSERT_EQ(sync().sent, 2);
    // Kept in advance because the sync drops the state of a deleted record, and hrefOf(a) would
    // then be empty.
    const QString hrefA = hrefOf(a);

    remove(a);
    ASSERT_TRUE(serverSend("DELETE", hrefOf(b)).ok());
    const SyncReport report = sync();
    EXPECT_EQ(report.error, QString());
    EXPECT_EQ(report.deletedThere, 1);
    EXPECT_EQ(report.deletedHere, 1);
    EXPECT_EQ(serverSend("GET", hrefA).status, 404);
    EXPECT_FALSE(record(b).has_value());
    // Gone from the server, the record is in the trash as a delete leaves it.
    const QList<trash::TrashedRecord> trashed = trash::records(*db);
    ASSERT_EQ(trashed.size(), 2);
    // Comparing the sum, 1 + 2 = 3, avoids depending on the order in which the trash lists the two
    // records.
    EXPECT_EQ(trashed[0].number + trashed[1].number, a + b);
    EXPECT_TRUE(syncstate::load(*db).isEmpty());
    EXPECT_TRUE(serverCards().isEmpty());
}

TEST_P(CardDavSync, ADeleteOnOneSideAndAnEditOnTheOtherKeepsTheRecord) {
    const int a = add(person(1));
    const int b = add(person(2));
    ASSERT_EQ(sync().sent, 2);
    const QString hrefA = hrefOf(a);
    remove(a);
    // This works although record 1 is already deleted, because its state with the card's path
    // stays until the next sync.
    editOnServer(a, "Ann1", "Anne1");
    edit(b, Contact::Surname, QStringLiteral("Lea"));
    ASSERT_TRUE(serverSend("DELETE", hrefOf(b)).ok());

    const SyncReport report = sync();
    EXPECT_EQ(report.error, QString());
    ASSERT_EQ(report.conflicts.size(), 2) << report.text().toStdString();
    EXPECT_TRUE(report.conflicts.contains(
        QStringLiteral("Record 1 (Ms Anne1 Lee) was deleted here but changed on the server: it "
                       "is back as record 3.")))
        << report.text().toStdString();
    EXPECT_TRUE(report.conflicts.contains(
        QStringLiteral("Record 2 (Ms Ann2 Lea) was changed here but deleted on the server: it "
                       "is kept and sent again.")));
    // Record 1 returns under the next number, 3, as 1 and 2 have both been used.
    EXPECT_EQ((*record(3))[Contact::FirstName], QStringLiteral("Anne1"));
    EXPECT_EQ((*record(b))[Contact::Surname], QStringLiteral("Lea"));
    EXPECT_EQ(serverCards().size(), 2);
    EXPECT_TRUE(serverSend("GET", hrefOf(b)).body.contains("N:Lea;Ann2;"));
    // The returned record takes over the existing card instead of getting a second one, which is
    // why the server ends with two cards.
    EXPECT_EQ(hrefOf(3), hrefA);
}

TEST_P(CardDavSync, ARecordInUseIsLeftForTheNextSync) {
    const int a = add(person(1));
    ASSERT_EQ(sync().sent, 1);
    editOnServer(a, "Marlow", "Henley");
    ASSERT_TRUE(RecordsTable(*db).claim(a, QStringLiteral("bob")));

    const SyncReport held = sync();
    EXPECT_EQ(held.error, QString());
    EXPECT_EQ(held.skipped, 1);
    EXPECT_EQ(held.received, 0);
    EXPECT_TRUE(
        held.text().contains(QStringLiteral("1 record was in use and will be synced next time.")));
    EXPECT_EQ((*record(a))[Contact::Suburb], QStringLiteral("Marlow"));
    // Skipping the record must leave bob's claim in place.
    EXPECT_EQ(RecordsTable(*db).holder(a), QStringLiteral("bob"));

    RecordsTable(*db).release(a, QStringLiteral("bob"));
    const SyncReport free = sync();
    // The skipped change must not have been marked as seen in the first run, or it would never
    // arrive.
    EXPECT_EQ(free.received, 1) << free.text().toStdString();
    EXPECT_EQ((*record(a))[Contact::Suburb], QStringLiteral("Henley"));
}

TEST_P(CardDavSync, AServerThatGoesAwayLosesNothingAndTheNextSyncCarriesOn) {
    for (int i = 1; i <= 300; ++i)
        add(person(i));
    // Kills the server once at least 100 of the 300 cards are done. The running() check keeps
    // later progress calls from killing it again.
    const SyncReport cut = sync(*db, [this](const QString& step, int done, int) {
        if (step == QStringLiteral("Sending changes") && done >= 100 && server->running())
            server->kill();
    });
    // The reason in the brackets can vary, so only the text before and after it is compared.
    EXPECT_TRUE(cut.error.startsWith(QStringLiteral("The CardDAV server at ") +
                                     server->bookUrl().toString() +
                                     QStringLiteral(" did not answer (")))
        << cut.error.toStdString();
    EXPECT_TRUE(cut.error.endsWith(
        QStringLiteral("). Nothing is lost: the next sync carries on from here.")));
    EXPECT_GE(cut.sent, 100);
    EXPECT_LT(cut.sent, 300);
    EXPECT_TRUE(cut.text().startsWith(QStringLiteral("CardDAV sync stopped: ")));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Records")).toInt(), 300);
    EXPECT_EQ(*record(150), person(150));

    ASSERT_TRUE(server->start()) << server->why().toStdString();
    // How many cards this run sends is not checked, since that depends on the moment of the cut.
    // What must hold is 300 cards and 300 state entries, so a card stored just before the cut is
    // neither lost nor doubled.
    const SyncReport next = sync();
    EXPECT_EQ(next.error, QString());
    EXPECT_TRUE(next.conflicts.isEmpty()) << next.text().toStdString();
    EXPECT_EQ(serverCards().size(), 300);
    EXPECT_EQ(syncstate::load(*db).size(), 300);
    const SyncReport quiet = sync();
    EXPECT_EQ(quiet.sent + quiet.received, 0) << quiet.text().toStdString();
}

TEST_P(CardDavSync, AWrongPasswordIsNamed) {
    add(person(1));
    const SyncReport report = sync(*db, {}, QStringLiteral("wrong"));
    EXPECT_EQ(report.error, QStringLiteral("The CardDAV server at ") +
                                server->bookUrl().toString() +
                                QStringLiteral(" refused the user name or password."));
    EXPECT_EQ(report.sent, 0);
    // No record may be marked as synced by a run that was refused.
    EXPECT_TRUE(syncstate::load(*db).isEmpty());
}

TEST_P(CardDavSync, AnotherClientsCardComesIntoTheRightFields) {
    const QByteArray card =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Other//Phone//EN\r\nUID:other-42\r\n"
        "N:Okafor;Chidi;Emeka;Dr;\r\nFN:Dr Chidi Okafor\r\nORG:Okafor Partners;Sales\r\n"
        "item1.TEL;type=pref:+44 20 7946 0000\r\nitem1.X-ABLabel:_$!<Other>!$_\r\n"
        "TEL;TYPE=WORK,VOICE:020 7946 0001\r\nTEL;TYPE=WORK,VOICE:020 7946 0002\r\n"
        "TEL;TYPE=HOME:020 7946 0003\r\nTEL;TYPE=CELL:07700 900001\r\n"
        "TEL;TYPE=CELL:07700 900002\r\nTEL;TYPE=WORK,FAX:020 7946 0009\r\n"
        "EMAIL;TYPE=INTERNET,WORK:chidi@okafor.example\r\n"
        "EMAIL;TYPE=INTERNET,HOME:chidi@home.example\r\n"
        "ADR;TYPE=WORK:;;1 Fleet Street;London;;EC4Y 1AA;United Kingdom\r\n"
        "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAP//////////\r\n"
        "CATEGORIES:Clients\r\nEND:VCARD\r\n";
    // If-None-Match with "*" lets the PUT create a card but not replace one, and 201 confirms that
    // it was created.
    ASSERT_EQ(serverSend("PUT", bookPath() + QStringLiteral("other-42.vcf"), card,
                         {{"Content-Type", "text/vcard"}, {"If-None-Match", "*"}})
                  .status,
              201);

    const SyncReport report = sync();
    EXPECT_EQ(report.error, QString());
    EXPECT_EQ(report.received, 1);
    // Named whatever order the server keeps the properties in.
    ASSERT_EQ(report.dropped.size(), 1);
    const QString& dropped = report.dropped[0];
    EXPECT_TRUE(dropped.startsWith(QStringLiteral("Record 1: "))) << dropped.toStdString();
    EXPECT_TRUE(dropped.endsWith(QStringLiteral(" not kept")));
    for (const char* name : {"X-ABLABEL", "PHOTO", "CATEGORIES"})
        EXPECT_TRUE(dropped.contains(QLatin1String(name))) << dropped.toStdString();
    // Two commas mean three names, so together with the loop above nothing else was dropped.
    EXPECT_EQ(dropped.count(QLatin1Char(',')), 2);
    EXPECT_TRUE(report.text().contains(dropped));
    const Contact c = *record(1);
    EXPECT_EQ(c[Contact::Title], QStringLiteral("Dr"));
    EXPECT_EQ(c[Contact::FirstName], QStringLiteral("Chidi"));
    // The card's additional name "Emeka" is cut to its initial.
    EXPECT_EQ(c[Contact::Initials], QStringLiteral("E"));
    EXPECT_EQ(c[Contact::Surname], QStringLiteral("Okafor"));
    EXPECT_EQ(c[Contact::CompanyName], QStringLiteral("Okafor Partners"));
    EXPECT_EQ(c[Contact::Telephone], QStringLiteral("+44 20 7946 0000")); // the preferred one
    EXPECT_EQ(c[Contact::CompanyTelephone], QStringLiteral("020 7946 0001"));
    EXPECT_EQ(c[Contact::MobileTelephone], QStringLiteral("07700 900001"));
    EXPECT_EQ(c[Contact::Fax], QStringLiteral("020 7946 0009"));
    EXPECT_EQ(c[Contact::ExtraField1], QStringLiteral("chidi@okafor.example"));
    EXPECT_EQ(c[Contact::AddressLine1], QStringLiteral("1 Fleet Street"));
    EXPECT_EQ(c[Contact::Suburb], QStringLiteral("London"));
    EXPECT_EQ(c[Contact::Postcode], QStringLiteral("EC4Y 1AA"));
    const QString& comments = c[Contact::Comments];
    // Values without a free field are kept as labelled lines. Of the seven TEL entries four fill
    // the telephone, company, mobile and fax fields, which leaves these three. The second e-mail
    // address and the second part of ORG end up here as well.
    for (const char* line :
         {"Department: Sales", "Telephone (work): 020 7946 0002", "Telephone (home): 020 7946 0003",
          "Telephone (cell): 07700 900002", "E-mail (home): chidi@home.example"})
        EXPECT_TRUE(comments.contains(QLatin1String(line))) << line << "\n"
                                                            << comments.toStdString();
    // Nothing changed here: the other client's card stays as it wrote it.
    const SyncReport again = sync();
    // Moving values into the comments makes the record differ from its card, but that must not
    // count as an edit, or the card would be rewritten without anyone having changed it.
    EXPECT_EQ(again.sent + again.received, 0) << again.text().toStdString();
    EXPECT_TRUE(
        serverSend("GET", bookPath() + QStringLiteral("other-42.vcf")).body.contains("PHOTO"));
    // Edited here it goes back under the other client's UID.
    edit(1, Contact::Suburb, QStringLiteral("Camden"));
    EXPECT_EQ(sync().sent, 1);
    const QByteArray back = serverSend("GET", bookPath() + QStringLiteral("other-42.vcf")).body;
    EXPECT_TRUE(back.contains("UID:other-42")) << back.toStdString();
    EXPECT_TRUE(back.contains(";Camden;"));
}

TEST_P(CardDavSync, OnlyOneProgramSyncsAtATime) {
    add(person(1));
    // The lock is held through a connection of its own, so the sync on db meets it as it would
    // another program's.
    auto other = Database::open(location());
    ASSERT_TRUE(other->tryHoldSyncLock());
    const SyncReport refused = sync();
    EXPECT_EQ(refused.error,
              QStringLiteral("Another Quillbox is syncing this address book with the CardDAV "
                             "server. Try again when it has finished."));
    EXPECT_EQ(refused.sent, 0);
    other->releaseSyncLock();
    EXPECT_EQ(sync().sent, 1);
    // The run let go of the lock.
    EXPECT_TRUE(other->tryHoldSyncLock());
}

TEST_P(CardDavSync, ATokenTheServerNoLongerKnowsFallsBackToTheWholeListing) {
    for (int i = 1; i <= 5; ++i)
        add(person(i));
    ASSERT_EQ(sync().sent, 5);
    const QString token = syncstate::bookValue(*db, syncstate::SyncTokenName);
    EXPECT_FALSE(token.isEmpty());
    // Changed before the token is spoilt, so the run has one real change to find without the
    // token's help.
    editOnServer(3, "Marlow", "Bourne End");
    syncstate::setBookValue(*db, syncstate::SyncTokenName,
                            QStringLiteral("http://radicale.org/ns/sync/nonsense"));
    const SyncReport report = sync();
    EXPECT_EQ(report.error, QString());
    // The whole listing names all five cards, and the stored state has to show that four of them
    // are unchanged.
    EXPECT_EQ(report.received, 1) << report.text().toStdString();
    EXPECT_EQ(report.sent, 0);
    EXPECT_EQ((*record(3))[Contact::Suburb], QStringLiteral("Bourne End"));
    // The unusable token must be replaced, or later runs would keep falling back to the whole
    // listing.
    EXPECT_NE(syncstate::bookValue(*db, syncstate::SyncTokenName),
              QStringLiteral("http://radicale.org/ns/sync/nonsense"));
}

// Runs each test above once per form, with engineFormName supplying the form's part of the test
// name.
INSTANTIATE_TEST_SUITE_P(Forms, CardDavSync,
                         ::testing::Values(EngineForm::File, EngineForm::Server), engineFormName);

} // namespace

} // namespace qb::test
