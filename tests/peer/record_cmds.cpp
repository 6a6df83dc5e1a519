// Peer commands on the records of a database: another user claiming, saving,
// adding and deleting records through the same record operations the program
// uses. Every message box the operations show is printed as a line
// "message: TEXT" (line breaks as "\n") and answered with its first button.
#include "app/AppState.h"
#include "data/Card.h"
#include "data/OpenAddressDatabase.h"
#include "data/RecordOperations.h"
#include "data/engine/Database.h"
#include "data/engine/Recordset.h"
#include "peer/PeerCommands.h"
#include "support/ScriptedDialogHost.h"

#include <QFileInfo>

using namespace qb::peer;

namespace {

class PrintingPrompter : public qb::Prompter {
public:
    qb::Answer ask(const QString& text, qb::Buttons buttons, qb::Icon) override {
        say(QStringLiteral("message: ") + QString(text).replace(QLatin1Char('\n'), "\\n"));
        switch (buttons) {
        case qb::Buttons::YesNo:
        case qb::Buttons::YesNoCancel:
            return qb::Answer::Yes;
        case qb::Buttons::RetryCancel:
            return qb::Answer::Retry;
        default:
            return qb::Answer::Ok;
        }
    }
};

// One user of the database at PATH, named NAME, with a card in memory.
struct Session {
    PrintingPrompter prompter;
    qb::AppState state{prompter};
    qb::MemoryCard card;
    qb::test::ScriptedDialogHost dialogs;
    qb::RecordOperations ops{state, card, &dialogs};

    bool open(const QString& path, const QString& name) {
        state.DatabaseFolder = QFileInfo(path).absolutePath() + QLatin1Char('/');
        state.UserLockName = name.left(10);
        state.settings.SortSequence = QStringLiteral("Surname");
        qb::OpenAddressDatabase(state, dialogs);
        if (state.ReplyFlag != QLatin1String("0")) {
            say(QStringLiteral("cannot open"));
            return false;
        }
        return true;
    }
    // Shows record `number` on the card.
    bool show(const QString& number) {
        state.mainRs->FindFirst(QStringLiteral("Record_Number = ?"), {number.toInt()});
        if (state.mainRs->NoMatch()) {
            say(QStringLiteral("no record ") + number);
            return false;
        }
        ops.ShowCurrentRecord();
        return true;
    }
};

QString claimOutcome(const Session& s) {
    return s.state.RecordClaimed ? QStringLiteral("claimed") : QStringLiteral("refused");
}

} // namespace

// claim PATH NUMBER NAME [pause] [hold]: types a key into record NUMBER as
// NAME. With "pause" the claim stops after its checks, prints "checked" and
// writes only when a line arrives; with "hold" the program keeps running
// until a line arrives. Prints "claimed" or "refused".
QB_PEER_COMMAND("claim") {
    if (args.size() < 3)
        return 2;
    Session s;
    if (!s.open(args[0], args[2]) || !s.show(args[1]))
        return 1;
    if (args.contains(QStringLiteral("pause"))) {
        s.ops.beforeClaimWrite = [] {
            say(QStringLiteral("checked"));
            waitForLine();
        };
    }
    s.ops.claimForKeyPress('x');
    say(claimOutcome(s));
    if (args.contains(QStringLiteral("hold")))
        waitForLine();
    return 0;
}

// save-field PATH NUMBER NAME COLUMN VALUE: as NAME, types VALUE into the box
// of COLUMN of record NUMBER and saves the record. Prints "saved".
QB_PEER_COMMAND("save-field") {
    if (args.size() < 5)
        return 2;
    Session s;
    if (!s.open(args[0], args[2]) || !s.show(args[1]))
        return 1;
    if (s.ops.claimForKeyPress('x')) {
        say(QStringLiteral("refused"));
        return 1;
    }
    s.card.setText(qb::cardIndexOfColumn(args[3]), args[4]);
    s.ops.SaveRecord();
    say(QStringLiteral("saved"));
    return 0;
}

// add-records PATH N NAME: prints "ready", waits for a line, then saves N new
// records with the surname NAME-i through the record operations. Prints
// "done", or "failed" when a record got no number.
QB_PEER_COMMAND("add-records") {
    if (args.size() < 3)
        return 2;
    Session s;
    if (!s.open(args[0], args[2]))
        return 1;
    say(QStringLiteral("ready"));
    waitForLine();
    const int n = args[1].toInt();
    const int surname = qb::cardIndexOfColumn(QStringLiteral("Surname"));
    for (int i = 0; i < n; ++i) {
        s.ops.StartNewRecord();
        s.card.setText(surname, args[2] + QLatin1Char('-') + QString::number(i));
        s.ops.SaveRecord();
        if (s.card.Label22().isEmpty()) {
            say(QStringLiteral("failed"));
            return 1;
        }
    }
    say(QStringLiteral("done"));
    return 0;
}

// delete PATH NUMBER NAME: deletes record NUMBER as NAME. Prints "deleted".
QB_PEER_COMMAND("delete") {
    if (args.size() < 3)
        return 2;
    Session s;
    if (!s.open(args[0], args[2]) || !s.show(args[1]))
        return 1;
    s.ops.DeleteRecord();
    say(QStringLiteral("deleted"));
    return 0;
}

// hold-write PATH: takes the database's write lock, prints "holding" and
// keeps it until a line arrives.
QB_PEER_COMMAND("hold-write") {
    if (args.isEmpty())
        return 2;
    auto db = qb::Database::open(args[0]);
    db->BeginTrans();
    db->Execute(QStringLiteral("UPDATE Header SET Record_Count = Record_Count"));
    say(QStringLiteral("holding"));
    waitForLine();
    db->Rollback();
    return 0;
}
