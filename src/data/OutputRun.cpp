/*
 * Carries one export or mail-merge run from the path check to the closing message, with the record
 * writing left to the caller's function. The run moves the main recordset that the card also uses,
 * so the card's record number is noted first and looked up again afterwards. Failures while
 * reading or writing and failures of the final commit both end in the same kind of report.
 */
#include "data/OutputRun.h"

#include "core/AppState.h"
#include "core/Hourglass.h"
#include "data/Card.h"
#include "data/OutputFileCheck.h"
#include "data/RecordOperations.h"
#include "data/ReportError.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"

namespace qb {

namespace {

// Shows record `number` again as the file holds it now; a new card when
// there is none (0) or another user deleted it meanwhile.
void showAgain(RecordOperations& ops, qint64 number) {
    // An engine error during the lookup is swallowed and ends in a new card, so the outcome of the
    // run can still be reported.
    Recordset* rs = ops.state().mainRs.get();
    try {
        if (number > 0 && rs) {
            rs->FindFirst(QStringLiteral("Record_Number = ?"), {number});
            if (!rs->NoMatch()) {
                ops.ShowCurrentRecord();
                return;
            }
        }
    } catch (const EngineError&) {
    }
    ops.StartNewRecord();
}

} // namespace

OutputOutcome RunOutput(RecordOperations& ops, const OutputRun& run) {
    AppState& state = ops.state();
    Hourglass wait;
    switch (checkOutputFile(*state.prompter, run.path)) {
    case OutputFileCheck::NoFileName:
        return OutputOutcome::NoFileName;
    case OutputFileCheck::Declined:
        return OutputOutcome::Declined;
    case OutputFileCheck::CannotOpen:
        return OutputOutcome::CannotOpen;
    case OutputFileCheck::Go:
        break;
    }
    // Tested before the file is opened, so a refused run leaves nothing to discard.
    if (!run.refusal.isEmpty()) {
        state.prompter->notify(run.refusal);
        return OutputOutcome::NoFields;
    }

    // Must be read before RequeryForOutput moves the recordset. Blank text converts to 0, which
    // showAgain takes as no record.
    const qint64 shown = ops.card().Label22().trimmed().toLongLong();
    Recordset* rs = state.mainRs.get();
    AnsiTextFile file(run.path, run.encoding);
    qint64 total = 0;
    try {
        if (!rs)
            throw EngineError(err::NoCurrentRecord, QStringLiteral("No database is open."));
        if (!file.open()) {
            // The recordset has not been touched yet, so the card needs no showing again.
            reportUnfinishedFile(*state.prompter, osErrorNumber(file.errorNumber()),
                                 file.errorText(), run.routine, run.path);
            return OutputOutcome::Failed;
        }
        total = ops.RequeryForOutput(run.fields);
        run.write(file, *rs, total);
    } catch (const EngineError& e) {
        // rs is null here when the missing database itself raised the error.
        if (rs)
            rs->setReadAhead(1);
        file.discard();
        showAgain(ops, shown);
        reportUnfinishedFile(*state.prompter, e.number(), e.description(), run.routine, run.path);
        return OutputOutcome::Failed;
    }
    rs->setReadAhead(1);
    // The result is kept until the card shows its record again; only then is the user told.
    const bool whole = file.commit();
    showAgain(ops, shown);
    if (!whole) {
        reportUnfinishedFile(*state.prompter, osErrorNumber(file.errorNumber()), file.errorText(),
                             run.routine, run.path);
        return OutputOutcome::Failed;
    }
    state.prompter->ask(QString::number(total) + outputtext::Written + outputFileName(run.path) +
                            lossyValuesNote(file.lossyValues()),
                        Buttons::Ok, Icon::Information);
    return OutputOutcome::Written;
}

} // namespace qb
