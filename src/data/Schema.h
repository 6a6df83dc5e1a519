#pragma once

#include "core/AppState.h"

#include <QString>
#include <QStringList>
#include <array>

namespace qb {

class Database;

// The numeric value of a length text as the program reads numbers typed by
// users: leading blanks skipped, then the leading digits ("12a" gives 12);
// no digits give 0.
int extraFieldLength(const QString& length);

// "CREATE TABLE Records(...)" with the extra-field lengths of defs.
QString recordsTableSql(const std::array<ExtraFieldDefinition, 10>& defs);

// Builds the tables and indexes of an address database in an empty file:
// Records, its three indexes, Header and Header's one row (count 0, next
// number 1, the captions and lengths of defs, bound as values so that any
// caption text is stored as typed), the trash and change log
// (RecordHistory.h) and the index of the "Anywhere" search
// (AnywhereSearch.h). All in one transaction: on failure the
// file is left without any of them and the error is thrown.
void createAddressSchema(Database& db, const std::array<ExtraFieldDefinition, 10>& defs);

// The columns the program reads and writes, in table order.
QStringList recordsColumnNames();
QStringList headerColumnNames();

// What an address database lacks of what the program uses: the tables
// Records and Header, their columns, Header's one row; "" when nothing is
// missing. Reads only; the file is never changed.
QString missingSchemaParts(Database& db);

// Throws EngineError 3343 naming the file and what it lacks (or that it is
// empty) when missingSchemaParts finds anything.
void checkAddressSchema(Database& db);

} // namespace qb
