/*
 * Sends a location to the PostgreSQL or the SQLite form of the engine, with isServerLocation as
 * the one test, and closes the recordsets still attached to a database.
 */
#include "engine/Database.h"

#include "engine/Dynaset.h"
#include "engine/postgres/PgDatabase.h"
#include "engine/postgres/ServerLocation.h"
#include "engine/sqlite/SqliteDatabase.h"

namespace qb {

bool Database::namesServer(const QString& location) {
    return isServerLocation(location);
}

std::unique_ptr<Database> Database::open(const QString& location, Mode mode) {
    if (isServerLocation(location))
        return PgDatabase::open(location, mode);
    return SqliteDatabase::open(location, mode);
}

std::unique_ptr<Database> Database::create(const QString& location) {
    if (isServerLocation(location))
        return PgDatabase::create(location);
    return SqliteDatabase::create(location);
}

void Database::closeRecordsets() {
    // The loop walks a copy, because Close detaches each recordset and so erases it from
    // recordsets_ meanwhile.
    const auto open = recordsets_;
    for (Dynaset* rs : open)
        rs->Close();
    recordsets_.clear();
}

} // namespace qb
