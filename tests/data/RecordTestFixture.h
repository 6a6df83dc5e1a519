#pragma once

#include "core/AppState.h"
#include "data/Card.h"
#include "data/CreateAddressDatabase.h"
#include "data/OpenAddressDatabase.h"
#include "data/RecordOperations.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "engine/sqlite/SqliteDatabase.h"
#include "support/PeerProcess.h"
#include "support/ScriptedDialogHost.h"
#include "support/ServerDatabase.h"
#include "support/TestEnv.h"

#include <QFile>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace qb::test {

// A card in memory that also records what the record operations ask of the
// window: focus moves, tabs coloured, deletions.
class RecordingCard : public MemoryCard {
public:
    void focusFirstBox() override { ++focusMoves; }
    void HighlightAlphabetTab(int tab) override { tabs << tab; }
    void recordDeleted() override { ++deletions; }

    int focusMoves = 0;
    QList<int> tabs;
    int deletions = 0;
};

// A peer program (quillbox_peer) on the test's database: another user.
class Peer : public PeerProcess {
public:
    explicit Peer(const QStringList& args)
        : PeerProcess(QStringLiteral(QUILLBOX_PEER_PATH), args) {}
};

// The scripted dialogs plus a Find dialog: `findDialog` acts as the user
// would in it (unset: closed without a choice).
class FindDialogHost : public ScriptedDialogHost {
public:
    std::function<FindAnswer(AppState&)> findDialog;
    FindAnswer findRecord(AppState& state) override {
        return findDialog ? findDialog(state) : FindAnswer::NoChoice;
    }
};

// A fresh database, created and opened as the program does it, with the
// record operations of user "alice" over a card in memory. A suite that runs
// on both engine forms says which one a case takes (engineForm).
class RecordTest : public TestEnv {
protected:
    virtual EngineForm engineForm() const { return EngineForm::File; }
    void SetUp() override {
        TestEnv::SetUp();
        if (engineForm() == EngineForm::Server) {
            server.emplace();
            if (!server->ok())
                GTEST_SKIP() << ServerDatabase::SkipReason;
        }
        state.DatabaseFolder = server ? server->uri() : dbFolder();
        state.UserLockName = QStringLiteral("alice");
        state.settingsStore.setInMemory(
            [](Settings& s) { s.SortSequence = QStringLiteral("Surname"); });
        state.endProgram = [this](int code) { endedWith = code; };
        state.headerChanged = [this] { ++headerChanges; };
        ASSERT_EQ(CreateAddressDatabase(state, dialogs), CreateOutcome::Created);
        ASSERT_TRUE(OpenAddressDatabase(state, dialogs))
            << prompter.texts().join(u'|').toStdString();
        ops = std::make_unique<RecordOperations>(state, card, &dialogs);
        prompter.messages.clear();
        headerChanges = 0;
    }
    void TearDown() override {
        ops.reset();
        state.mainRs.reset();
        state.db.reset();
        server.reset();
        TestEnv::TearDown();
    }
    // What the engine opens: the file, or the server's database.
    QString location() const { return server ? server->uri() : dbPath(); }

    // Opens the test's folders and the database's files to every account,
    // as a shared office folder is set up after the fact.
    void shareFolder() {
        ::chmod(QFile::encodeName(root()).constData(), 0755);
        ::chmod(QFile::encodeName(dbFolder()).constData(), 01777);
        for (const QString& file : {dbPath(), SqliteDatabase::lockFilePath(dbPath()),
                                    dbPath() + QStringLiteral("-journal")})
            ::chmod(QFile::encodeName(file).constData(), 0666);
    }

    void type(const QString& column, const QString& text) {
        card.setText(cardIndexOfColumn(column), text);
    }
    QString shown(const QString& column) const { return card.textOf(column); }

    // Saves a new record through the operations and returns its number.
    int addRecord(const QString& surname, const QString& firstName = QString()) {
        ops->StartNewRecord();
        type(QStringLiteral("Surname"), surname);
        type(QStringLiteral("First_Name"), firstName);
        ops->SaveRecord();
        return card.Label22().toInt();
    }
    void show(int number) {
        state.mainRs->FindFirst(QStringLiteral("Record_Number = ?"), {number});
        ops->ShowCurrentRecord();
    }
    // A value as it stands in the file.
    QVariant stored(int number, const QString& column) {
        return state.db->scalar(QStringLiteral("SELECT ") + column +
                                    QStringLiteral(" FROM Records WHERE Record_Number = ?"),
                                {number});
    }
    int header(const QString& column) {
        return state.db->scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM Header"))
            .toInt();
    }
    int rowCount() {
        return state.db->scalar(QStringLiteral("SELECT COUNT(*) FROM Records")).toInt();
    }
    // Another program's connection to the same file.
    std::unique_ptr<Database> otherConnection() { return Database::open(location()); }

    AppState state{prompter};
    RecordingCard card;
    FindDialogHost dialogs;
    std::unique_ptr<RecordOperations> ops;
    int endedWith = -1;
    int headerChanges = 0;
    std::optional<ServerDatabase> server;
};

} // namespace qb::test
