#include "engine/Database.h"

#include "engine/Dynaset.h"
#include "engine/sqlite/SqliteDatabase.h"

namespace qb {

std::unique_ptr<Database> Database::open(const QString& location, Mode mode) {
    return SqliteDatabase::open(location, mode);
}

std::unique_ptr<Database> Database::create(const QString& location) {
    return SqliteDatabase::create(location);
}

void Database::closeRecordsets() {
    const auto open = recordsets_;
    for (Dynaset* rs : open)
        rs->Close();
    recordsets_.clear();
}

} // namespace qb
