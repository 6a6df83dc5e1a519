// Peer commands of database maintenance: another program restructuring,
// restoring or backing up the database, so tests can end it at any moment (kill -9) and
// look at what it leaves. Every message box is printed as a line
// "message: TEXT" and answered with its first button.
#include "core/AppState.h"
#include "data/Card.h"
#include "data/ModifyDatabaseStructure.h"
#include "data/OpenAddressDatabase.h"
#include "data/RecordOperations.h"
#include "maintenance/BackupDatabase.h"
#include "maintenance/ReserveDatabase.h"
#include "maintenance/RestoreDatabase.h"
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
            return qb::Answer::Cancel; // never wait for other users here
        default:
            return qb::Answer::Ok;
        }
    }
};

// Reserves the database at PATH for this program alone; prints "reserved"
// or "in use".
bool reserve(qb::AppState& state, const QString& path, const QString& purpose) {
    state.DatabaseFolder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    QString code = purpose;
    qb::ReserveDatabase(state, code);
    say(code.isEmpty() ? QStringLiteral("reserved") : QStringLiteral("in use"));
    return code.isEmpty();
}

} // namespace

// restructure PATH CAPTION LENGTH [CAPTION LENGTH ...]: changes the extra
// fields of the database at PATH to the pairs given (the rest unused), as
// "Modify Database" does. Prints "reserved", then "replaced", "kept",
// "invalid" or "failed".
QB_PEER_COMMAND("restructure") {
    PrintingPrompter prompter;
    qb::AppState state(prompter);
    if (!reserve(state, args.value(0), QString()))
        return 1;
    qb::StructureForm form;
    for (int n = 0; n < 10; ++n) {
        form.captions[n] = args.value(1 + 2 * n);
        form.lengths[n] = args.value(2 + 2 * n);
    }
    switch (qb::ModifyDatabaseStructure(state, form)) {
    case qb::ModifyOutcome::Replaced:
        say(QStringLiteral("replaced"));
        return 0;
    case qb::ModifyOutcome::Kept:
        say(QStringLiteral("kept"));
        return 0;
    case qb::ModifyOutcome::Invalid:
        say(QStringLiteral("invalid"));
        return 1;
    case qb::ModifyOutcome::Failed:
        break;
    }
    say(QStringLiteral("failed"));
    return 1;
}

// restore PATH SOURCE: puts the Quillbox database SOURCE in place of the
// database at PATH, as "R&estore Database" does. Prints "reserved", then
// "restored", "refused REASON" or "failed REASON".
QB_PEER_COMMAND("restore") {
    PrintingPrompter prompter;
    qb::AppState state(prompter);
    if (!reserve(state, args.value(0), QStringLiteral("2")))
        return 1;
    bool refused = false;
    const QString problem = qb::replaceDatabaseWith(state, args.value(1), &refused);
    if (problem.isEmpty()) {
        say(QStringLiteral("restored"));
        return 0;
    }
    say((refused ? QStringLiteral("refused ") : QStringLiteral("failed ")) + problem);
    return 1;
}

// backup PATH TARGET: opens the database at PATH and backs it up to TARGET (a
// file, or a folder ending in "/"), as "&Backup Database" does, answering Yes
// to replacing an older backup. Prints every message, then "done".
QB_PEER_COMMAND("backup") {
    PrintingPrompter prompter;
    qb::AppState state(prompter);
    qb::test::ScriptedDialogHost dialogs;
    qb::MemoryCard card;
    qb::RecordOperations ops(state, card, &dialogs);
    state.DatabaseFolder = QFileInfo(args.value(0)).absolutePath() + QLatin1Char('/');
    state.settingsStore.setInMemory(
        [](qb::Settings& s) { s.SortSequence = QStringLiteral("Surname"); });
    if (!qb::OpenAddressDatabase(state, dialogs)) {
        say(QStringLiteral("cannot open"));
        return 1;
    }
    const QString target = args.value(1);
    dialogs.fileChooser = [target](const qb::FileChoiceRequest&) { return target; };
    qb::BackupDatabase(ops, dialogs, QStringLiteral("0"));
    say(QStringLiteral("done"));
    return 0;
}
