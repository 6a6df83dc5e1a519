#pragma once

// One user of a database as the peer commands drive it: the record
// operations over a card in memory, with a prompter that prints every
// message box as a line "message: TEXT" (line breaks as "\n") and answers
// it with its first button.
#include "core/AppState.h"
#include "data/Card.h"
#include "data/OpenAddressDatabase.h"
#include "data/RecordOperations.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"
#include "peer/PeerCommands.h"
#include "support/ScriptedDialogHost.h"

#include <QFileInfo>
#include <QThread>
#include <functional>
#include <random>

namespace qb::peer {

class PrintingPrompter : public qb::Prompter {
public:
    // Off: messages are only counted, not printed.
    bool print = true;
    int count = 0;
    // The answer to "Do You Wish To Update Your Changes" (others: first button).
    qb::Answer updateAnswer = qb::Answer::Yes;
    // The answer to a Retry/Cancel question (Cancel: a user who never waits).
    qb::Answer retryAnswer = qb::Answer::Retry;
    // Also told every message, as printed.
    std::function<void(const QString& text)> onMessage;

    qb::Answer ask(const QString& text, qb::Buttons buttons, qb::Icon) override {
        ++count;
        const QString line = QString(text).replace(QLatin1Char('\n'), "\\n");
        if (print)
            say(QStringLiteral("message: ") + line);
        if (onMessage)
            onMessage(line);
        if (text == QLatin1String("Do You Wish To Update Your Changes"))
            return updateAnswer;
        switch (buttons) {
        case qb::Buttons::YesNo:
        case qb::Buttons::YesNoCancel:
            return qb::Answer::Yes;
        case qb::Buttons::RetryCancel:
            return retryAnswer;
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
        state.DatabaseFolder = databaseFolderOf(path);
        state.UserLockName = name.left(10);
        state.settingsStore.setInMemory(
            [](Settings& s) { s.SortSequence = QStringLiteral("Surname"); });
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

    // A query of the peer's own bookkeeping; it waits out other programs'
    // commits (a reader may meet one longer than the short busy wait).
    QVariant query(const QString& sql, const QVariantList& params = {}) {
        for (int attempt = 0;; ++attempt) {
            try {
                return state.db->scalar(sql, params);
            } catch (const qb::EngineError& e) {
                if (e.number() != qb::err::RecordLocked || attempt >= 500)
                    throw;
                QThread::msleep(10);
            }
        }
    }

    // Shows a record as the record list or the Find dialog would find it:
    // most often one of the first three, so users meet on them often, else
    // any. False when there is none or the database was busy.
    bool showRandomRecord(std::minstd_rand& rng) {
        const QVariant number =
            rng() % 10u < 7 ? query(QStringLiteral("SELECT Record_Number FROM Records ORDER BY "
                                                   "Record_Number LIMIT 1 OFFSET ?"),
                                    {int(rng() % 3u)})
                            : query(QStringLiteral(
                                  "SELECT Record_Number FROM Records ORDER BY random() LIMIT 1"));
        if (number.isNull())
            return false;
        try {
            state.mainRs->Requery();
            state.mainRs->FindFirst(QStringLiteral("Record_Number = ?"), {number});
        } catch (const qb::EngineError&) {
            return false; // busy: another turn
        }
        if (state.mainRs->NoMatch())
            return false;
        ops.ShowCurrentRecord();
        return true;
    }
};

} // namespace qb::peer
