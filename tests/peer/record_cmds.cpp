// Peer commands on the records of a database: another user claiming, saving,
// adding and deleting records through the same record operations the program
// uses. Every message box the operations show is printed as a line
// "message: TEXT" (line breaks as "\n") and answered with its first button.
#include "peer/PeerSession.h"

using namespace qb::peer;

namespace {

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

// save-twice PATH NUMBER NAME COLUMN VALUE: as NAME, claims record NUMBER and
// prints "claimed" (or "refused"), waits for a line, types VALUE into the box
// of COLUMN and saves; prints the messages, then "saved" or "kept", "card
// TEXT" (the box as it stands) and "claimed yes|no". Then waits for another
// line and saves once more, printing the same.
QB_PEER_COMMAND("save-twice") {
    if (args.size() < 5)
        return 2;
    Session s;
    if (!s.open(args[0], args[2]) || !s.show(args[1]))
        return 1;
    if (s.ops.claimForKeyPress('x')) {
        say(QStringLiteral("refused"));
        return 1;
    }
    say(QStringLiteral("claimed"));
    const int box = qb::cardIndexOfColumn(args[3]);
    for (int round = 0; round < 2; ++round) {
        waitForLine();
        s.card.setText(box, args[4]);
        say(s.ops.SaveRecord() ? QStringLiteral("saved") : QStringLiteral("kept"));
        say(QStringLiteral("card ") + s.card.text(box));
        say(s.state.RecordClaimed ? QStringLiteral("claimed yes") : QStringLiteral("claimed no"));
    }
    return 0;
}
