/*
 * Has the database prepare the SQL and keeps the result.
 */
#include "engine/Statement.h"

#include "engine/Database.h"

namespace qb {

Statement::Statement(const Database& db, const QString& sql) : impl_(db.prepare(sql)) {}

} // namespace qb
