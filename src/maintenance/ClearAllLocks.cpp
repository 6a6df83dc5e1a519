/*
 * Walks the claimed records of the main recordset and clears each claim through a RecordsTable on
 * the same database, in batched transactions. Errors are caught at two levels: one from a single
 * record skips that record, while one from a search or a commit ends the walk. The set is read
 * afresh in either case, even when nothing was claimed.
 */
#include "maintenance/ClearAllLocks.h"

#include "core/AppState.h"
#include "core/Hourglass.h"
#include "data/RecordOperations.h"
#include "data/RecordsTable.h"
#include "data/ReportError.h"
#include "engine/Database.h"
#include "engine/Recordset.h"

namespace qb {

namespace {

const QString Claimed = QStringLiteral("Locked_Flag <> ''");
constexpr int BatchSize = 100;

} // namespace

int ClearAllLocks(RecordOperations& ops) {
    AppState& state = ops.state();
    Hourglass hourglass;
    int cleared = 0;
    Recordset* rs = state.mainRs.get();
    Database* db = state.db.get();
    if (rs && db) {
        try {
            rs->FindFirst(Claimed);
            if (!rs->NoMatch()) {
                int inBatch = 0;
                RecordsTable table(*db);
                db->BeginTrans();
                try {
                    while (!rs->NoMatch()) {
                        try {
                            if (table.clearClaim(
                                    rs->field(QStringLiteral("Record_Number")).toInt())) {
                                ++cleared;
                                ++inBatch;
                            }
                        } catch (const EngineError&) {
                            // This record keeps its lock (or went meanwhile).
                        }
                        // Only cleared records count towards a batch. With 250 of them, commits
                        // follow the 100th and the 200th, and the last 50 are committed after the
                        // loop.
                        if (inBatch == BatchSize) {
                            db->CommitTrans();
                            db->BeginTrans();
                            inBatch = 0;
                        }
                        rs->FindNext(Claimed);
                    }
                    db->CommitTrans();
                } catch (...) {
                    // Undoes only the open batch; earlier ones are already committed. The rethrow
                    // takes the error to the outer handler, which reports it.
                    db->Rollback();
                    throw;
                }
            }
        } catch (const EngineError& e) {
            ReportError(state, e, QStringLiteral("Clear_Locks"), false);
        }
    }
    try {
        ops.RequeryAndRefind();
    } catch (const EngineError&) {
        // The set stays as it was; the next command reads it again.
    }
    return cleared;
}

} // namespace qb
