#pragma once

#include <QString>

namespace qb {

class PgConnection;

// A count of the writes of each server session, kept by the server itself:
// a statement-level trigger on each of the program's tables adds one to the
// writing session's row of qb_writes. The sum over the other sessions' rows
// moves only when somebody else writes, which a dynaset needs to know to
// keep the keys it read (a file's data version says as much).
namespace writecounter {

// Makes the count and the function behind the triggers where they are
// missing and the role may, and puts the trigger on each table of the
// schema the role owns that has none.
void ensure(PgConnection& conn);
// Puts the trigger on a table just made (where the count exists).
void countWritesOn(PgConnection& conn, const QString& serverTable);
// Whether writes to the table are counted.
bool counts(PgConnection& conn, const QString& serverTable);
// The query of the other sessions' writes: one bigint.
QString othersSql();

} // namespace writecounter
} // namespace qb
