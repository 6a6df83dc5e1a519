#pragma once

#include <QString>

namespace qb {

class PgConnection;

// A count of the writes of each server session, kept by the server itself:
// statement-level triggers on each of the program's tables add one to the
// writing session's count of the table's rows (an INSERT, DELETE or
// TRUNCATE) or of each column whose values an UPDATE changed. The sum over
// the other sessions' counts of what a query depends on moves only when
// somebody else writes something that could change its rows, which a
// dynaset needs to know to keep the keys it read (a file's data version
// says as much, for any write).
namespace writecounter {

// Makes the count and the functions behind the triggers where they are
// missing and the role may, puts the triggers on each table of the schema
// the role owns that has none, and folds the counts of ended sessions.
void ensure(PgConnection& conn);
// Puts the trigger on a table just made (where the count exists).
void countWritesOn(PgConnection& conn, const QString& serverTable);
// Whether writes to the table are counted.
bool counts(PgConnection& conn, const QString& serverTable);
// The query of the other sessions' writes to the table $1 (the server's
// name) that reach its rows or one of the columns $2 (a text[] of lower-case
// names); with $1 null, their writes to anything. One bigint.
QString othersSql();

} // namespace writecounter
} // namespace qb
