#pragma once

// One user of a database as the peer commands drive it: the record
// operations over a card in memory, with a prompter that prints every
// message box as a line "message: TEXT" (line breaks as "\n") and answers
// it with its first button.
#include "core/AppState.h"
#include "data/Card.h"
#include "data/OpenAddressDatabase.h"
#include "data/RecordOperations.h"
#include "data/engine/Database.h"
#include "data/engine/Recordset.h"
#include "peer/PeerCommands.h"
#include "support/ScriptedDialogHost.h"

#include <QFileInfo>

namespace qb::peer {

class PrintingPrompter : public qb::Prompter {
public:
    // Off: messages are only counted, not printed.
    bool print = true;
    int count = 0;
    // The answer to "Do You Wish To Update Your Changes" (others: first button).
    qb::Answer updateAnswer = qb::Answer::Yes;

    qb::Answer ask(const QString& text, qb::Buttons buttons, qb::Icon) override {
        ++count;
        if (print)
            say(QStringLiteral("message: ") + QString(text).replace(QLatin1Char('\n'), "\\n"));
        if (text == QLatin1String("Do You Wish To Update Your Changes"))
            return updateAnswer;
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
        if (!qb::OpenAddressDatabase(state, dialogs)) {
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

} // namespace qb::peer
