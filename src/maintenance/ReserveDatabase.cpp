/*
 * Trades the program's shared hold on the database for an exclusive one, alternating open attempts
 * with a retry question until the open succeeds, the user gives up or another error ends it.
 */
#include "maintenance/ReserveDatabase.h"

#include "core/AppState.h"
#include "core/Hourglass.h"
#include "data/ReportError.h"
#include "engine/Database.h"

#include <optional>

namespace qb {

QString reservePurposeWord(const QString& code) {
    if (code == QLatin1String("1"))
        return QStringLiteral("Backup");
    if (code == QLatin1String("2"))
        return QStringLiteral("Restore");
    if (code == QLatin1String("3"))
        return QStringLiteral("Copy");
    // Any other code lands here too, not only the empty one.
    return QStringLiteral("Modify");
}

void ReserveDatabase(AppState& state, QString& code) {
    std::optional<Hourglass> hourglass(std::in_place);
    // The word must be taken before the clear, since code also carries the result: "3" gives
    // "Copy", but once emptied it would give "Modify".
    const QString purpose = reservePurposeWord(code);
    code.clear();

    // Closing the shared database ends any claim this program held on it.
    state.mainRs.reset();
    // If no open succeeds, state.db stays null on return.
    state.db.reset();
    state.RecordClaimed = false;

    for (;;) {
        try {
            state.db = Database::open(state.databasePath(), Database::Mode::Exclusive);
            return;
        } catch (const EngineError& e) {
            // The hourglass ends before a message or question appears and returns only for another
            // attempt.
            hourglass.reset();
            if (e.number() != err::FileInUse) {
                // Not a question of other users: the file itself is missing or
                // unreadable, and waiting would not help.
                ReportError(state, e, QStringLiteral("Reserve_Database"), false);
                // Here "1" is the failure outcome, not the backup purpose.
                code = QStringLiteral("1");
                return;
            }
            const Answer a = state.prompter->ask(
                QStringLiteral("This database is currently being used by other users. To ") +
                    purpose +
                    QStringLiteral(" the database structure you must be the only user accessing "
                                   "the file ") +
                    state.databasePath(),
                Buttons::RetryCancel, Icon::Critical);
            if (a != Answer::Retry) {
                code = QStringLiteral("1");
                return;
            }
            hourglass.emplace();
        }
    }
}

} // namespace qb
