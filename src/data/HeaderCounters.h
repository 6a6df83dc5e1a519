#pragma once

#include <QString>

namespace qb {

class Database;

// The record count kept in the Header row. Another tool or a repair stopped
// half way may leave it NULL, negative or wrong; the program then counts the
// rows instead, so no record is ever hidden behind a count of 0.

// The stored Record_Count, or the number of rows when the stored value is
// NULL or not above 0 (0 stays 0 only for an empty table).
int readRecordCount(Database& db);

// Writes the number of rows into Record_Count when the stored value differs,
// in one write transaction. Returns true when it wrote; false when the count
// was right or another program held the file for longer than the busy wait
// (the count is then repaired at a later open).
bool repairRecordCount(Database& db);

// The statement that counts one record fewer after a DELETE in the same
// transaction; a count that was not above 0 is taken from the rows.
QString recordDeletedSql();
// The statement that counts one record more after a record came back under
// its old number in the same transaction; its one parameter is that number
// plus one, below which the next number never falls.
QString recordRestoredSql();

} // namespace qb
