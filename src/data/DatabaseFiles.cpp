/*
 * Checks a file against the schema's own list of Records columns.
 */
#include "data/DatabaseFiles.h"

#include "data/Schema.h"

namespace qb {

QString quillboxDatabaseProblem(const QString& path, bool checkPages) {
    return addressFileProblem(path, checkPages, recordsColumnNames());
}

} // namespace qb
