#include "data/OpenAddressDatabase.h"

#include "core/AppState.h"
#include "core/DialogHost.h"
#include "core/Hourglass.h"
#include "data/AnywhereSearch.h"
#include "data/Contact.h"
#include "data/CreateAddressDatabase.h"
#include "data/HeaderCounters.h"
#include "data/ReportError.h"
#include "data/Schema.h"
#include "engine/Database.h"
#include "engine/Recordset.h"

#include <optional>

namespace qb {

namespace opentext {

QString lockedByAnotherUser(const QString& folder) {
    return QStringLiteral("The Database in ") + folder +
           QStringLiteral(" is locked by another User\nDo you wish to specify a new "
                          "database path");
}

QString rectifyAndRetry(const QString& folder) {
    return QStringLiteral("Please rectify problem with ") + folder +
           QStringLiteral(" and then press RETRY button.");
}

QString createOne(const QString& folder) {
    return QStringLiteral("Database does not exist in ") + folder +
           QStringLiteral("\nDo you wish to create one?");
}

} // namespace opentext

namespace {

const QString GiveUpText = QStringLiteral("Without a database Quillbox is unable to continue.");

// What the failure dialogue decided.
enum class Next {
    Restart,  // close and open again from the start (a database was created)
    Retry,    // open the file again
    Continue, // the database was opened by the dialog: set up the panel
    Stop,     // no database: the user gave up or the error was reported
};

Next giveUp(AppState& state) {
    state.prompter->ask(GiveUpText, Buttons::Ok, Icon::Critical);
    return Next::Stop;
}

Next rectifyAndRetry(AppState& state) {
    const Answer a =
        state.prompter->ask(opentext::rectifyAndRetry(databaseLocationText(state.DatabaseFolder)),
                            Buttons::RetryCancel, Icon::Critical);
    return a == Answer::Retry ? Next::Retry : giveUp(state);
}

// The "Network Drive Location" dialog after a path that is not valid or a
// file that cannot be opened: quitting it tries the same folder again.
Next askForNewPath(AppState& state, DialogHost& dialogs) {
    return dialogs.showNetLocn(state) ? Next::Continue : Next::Retry;
}

Next failureDialogue(AppState& state, DialogHost& dialogs, const EngineError& e) {
    const QString folder = databaseLocationText(state.DatabaseFolder);
    switch (e.number()) {
    case err::FileNotFound: {
        const Answer a =
            state.prompter->ask(opentext::createOne(folder), Buttons::YesNo, Icon::Question);
        if (a != Answer::Yes)
            return giveUp(state);
        CreateAddressDatabase(state, dialogs);
        return Next::Restart;
    }
    case err::PathNotValid: {
        const Answer a = state.prompter->ask(
            QStringLiteral("The path ") + folder +
                QStringLiteral(" is no longer valid. Please specify the new path"),
            Buttons::OkCancel, Icon::Exclamation);
        if (a != Answer::Ok)
            return giveUp(state);
        return askForNewPath(state, dialogs);
    }
    case err::CannotOpen:
    case err::ReadOnly: {
        // A file this user may not write says whose it is instead of the
        // general text; other failures add their cause (a folder this user
        // may not enter or write names whose it is). The choices are the same.
        const QString why = e.number() == err::ReadOnly
                                ? e.description()
                                : QStringLiteral("Unable to open database in ") + folder +
                                      QLatin1Char('\n') + e.description();
        const Answer a = state.prompter->ask(
            why + QStringLiteral("\nDo you wish to specify a new database path"),
            Buttons::YesNoCancel, Icon::Critical);
        if (a == Answer::No)
            return rectifyAndRetry(state);
        if (a != Answer::Yes)
            return giveUp(state);
        return askForNewPath(state, dialogs);
    }
    case err::FileInUse:
    case err::RecordLocked: {
        // Another program writing to the file for longer than the busy wait
        // holds it as an exclusive open would.
        const Answer a = state.prompter->ask(opentext::lockedByAnotherUser(folder),
                                             Buttons::YesNoCancel, Icon::Critical);
        if (a == Answer::No)
            return rectifyAndRetry(state);
        if (a != Answer::Yes)
            return giveUp(state);
        // A database found or created in the new folder is opened once more
        // from here; quitting the dialog gives up.
        if (!dialogs.showNetLocn(state))
            return giveUp(state);
        return Next::Retry;
    }
    default:
        ReportError(state, e, QStringLiteral("Open_Database"), true);
        return Next::Stop;
    }
}

HeaderRow readHeader(Database& db) {
    auto rs = db.OpenRecordset(QStringLiteral("Header"));
    rs->MoveFirst();
    HeaderRow h;
    h.Record_Count = readRecordCount(db);
    h.Next_Record_Number = rs->text(QStringLiteral("Next_Record_Number")).toInt();
    for (int n = 0; n < 10; ++n) {
        h.XF[n] = rs->text(QStringLiteral("XF%1").arg(n + 1));
        h.XFL[n] = rs->text(QStringLiteral("XFL%1").arg(n + 1)).toInt();
    }
    return h;
}

// The index of the "Anywhere" search for a file that lacks it, built while
// the file is held alone; a file others hold open, or one the build cannot
// be written into now, is left as it is: the search says so, and the next
// open tries again. The shared open follows either way.
void buildMissingIndex(const QString& path, const OpenProgress& drawProgress) {
    std::unique_ptr<Database> alone;
    try {
        alone = Database::open(path, Database::Mode::Exclusive);
    } catch (const EngineError&) {
        return;
    }
    try {
        if (hasAnywhereIndex(*alone))
            return;
        buildAnywhereIndex(*alone, [&](qint64 done, qint64 total) {
            if (drawProgress)
                drawProgress(openProgressCaption(), done, total);
        });
    } catch (const EngineError&) {
        // Rolled back: the file is as it was.
    }
}

} // namespace

QString openProgressCaption() {
    return QStringLiteral("Building the search index (");
}

QString mainRecordsetSql(const QString& sortSequence, const QStringList& recordsColumns) {
    QString field = Contact::column(Contact::Surname);
    const QString wanted = sortSequence.trimmed();
    for (const QString& column : recordsColumns) {
        if (column.compare(wanted, Qt::CaseInsensitive) == 0) {
            field = column;
            break;
        }
    }
    QString sql = QStringLiteral("SELECT * From Records ORDER BY ") + field;
    if (field.toUpper() != QLatin1String("SURNAME"))
        sql += QStringLiteral(",Surname");
    return sql;
}

ExtraFieldPanel extraFieldPanel(const HeaderRow& header) {
    ExtraFieldPanel panel;
    for (int n = 0; n < 10; ++n) {
        panel.visible[n] = header.XF[n] != NotUsed;
        panel.maxLength[n] = panel.visible[n] ? header.XFL[n] : 0;
    }
    return panel;
}

bool OpenAddressDatabase(AppState& state, DialogHost& dialogs, const OpenProgress& drawProgress) {
    std::optional<Hourglass> hourglass(std::in_place);
    dialogs.processEvents();

    bool restart = true;
    for (;;) {
        if (restart) {
            // Close the current database; nothing here can fail.
            state.mainRs.reset();
            state.db.reset();
            restart = false;
        }
        if (!hourglass)
            hourglass.emplace();

        Next next;
        try {
            auto db = Database::open(state.databasePath(), Database::Mode::Shared);
            checkAddressSchema(*db);
            if (!hasAnywhereIndex(*db)) {
                db.reset();
                buildMissingIndex(state.databasePath(), drawProgress);
                db = Database::open(state.databasePath(), Database::Mode::Shared);
                checkAddressSchema(*db);
            }
            try {
                repairRecordCount(*db);
            } catch (const EngineError&) {
                // A count that cannot be written now is written at a later
                // open; until then the rows are counted when it is unusable.
            }
            auto rs = db->OpenRecordset(mainRecordsetSql(
                state.settings.SortSequence, db->fieldNames(QStringLiteral("Records"))));
            try {
                rs->MoveFirst();
            } catch (const EngineError&) {
                // An empty table: no current record.
            }
            HeaderRow header = readHeader(*db);
            state.mainRs.reset();
            state.db = std::move(db);
            state.mainRs = std::move(rs);
            state.header = std::move(header);
            break;
        } catch (const EngineError& e) {
            hourglass.reset();
            next = failureDialogue(state, dialogs, e);
        }
        if (next == Next::Stop)
            return false;
        if (next == Next::Continue && state.db)
            break;
        // (Continue without an open database cannot come from the dialog;
        // trying the folder again is the safe answer to it.)
        restart = next == Next::Restart;
    }

    // The main window shows the Header row and sets up the extra-field boxes.
    if (state.headerChanged)
        state.headerChanged();
    return true;
}

} // namespace qb
