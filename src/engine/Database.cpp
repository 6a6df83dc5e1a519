#include "engine/Database.h"

#include "engine/sqlite/SqliteDatabase.h"

namespace qb {

std::unique_ptr<Database> Database::open(const QString& location, Mode mode) {
    return SqliteDatabase::open(location, mode);
}

std::unique_ptr<Database> Database::create(const QString& location) {
    return SqliteDatabase::create(location);
}

} // namespace qb
