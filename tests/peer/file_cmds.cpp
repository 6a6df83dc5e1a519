// Peer commands on the database file itself: another user making the database
// and a program that dies in the middle of a write.
#include "core/AppState.h"
#include "data/CreateAddressDatabase.h"
#include "engine/Database.h"
#include "peer/PeerCommands.h"
#include "support/ScriptedDialogHost.h"

#include <QFileInfo>
#include <thread>

using namespace qb::peer;

namespace {

// Answers every message with its first button and keeps the texts.
class RecordingPrompter : public qb::Prompter {
public:
    qb::Answer ask(const QString& text, qb::Buttons buttons, qb::Icon) override {
        texts << text;
        return buttons == qb::Buttons::YesNo || buttons == qb::Buttons::YesNoCancel
                   ? qb::Answer::Yes
                   : qb::Answer::Ok;
    }
    QStringList texts;
};

} // namespace

// create-database FOLDER: makes QUILLBOX.MDB in FOLDER (ending in "/") as the
// program does, with no extra fields. Prints "created", or every message shown.
QB_PEER_COMMAND("create-database") {
    if (args.isEmpty())
        return 2;
    RecordingPrompter prompter;
    qb::AppState state(prompter);
    state.DatabaseFolder = args[0];
    qb::test::ScriptedDialogHost dialogs;
    if (qb::CreateAddressDatabase(state, dialogs) != qb::CreateOutcome::Created) {
        say(QStringLiteral("failed ") + prompter.texts.join(QLatin1Char('|')));
        return 1;
    }
    say(QStringLiteral("created"));
    return 0;
}

// die-in-write PATH: opens the database, begins a write transaction that
// changes every record with a page cache so small that changed pages reach
// the file before the commit, prints "written" and waits (the test kills it):
// a hot journal stays behind.
QB_PEER_COMMAND("die-in-write") {
    if (args.isEmpty())
        return 2;
    auto db = qb::Database::open(args[0]);
    db->Execute(QStringLiteral("PRAGMA cache_size=2"));
    db->BeginTrans();
    db->Execute(QStringLiteral("UPDATE Records SET Comments = ? || coalesce(Comments, '')"),
                {QString(400, QLatin1Char('x'))});
    say(QStringLiteral("written"));
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(60));
}
